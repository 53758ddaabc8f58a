#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks (from deps.txt), then configures and builds.
# Sourced by ./check and ./play; BUILD_DIR and BUILD_TARGETS may be set by the caller.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"

missing=()
while read -r pkg; do
  [[ -z "$pkg" || "$pkg" == \#* ]] && continue
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done < "$ROOT/deps.txt"

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [[ "$(id -u)" != 0 ]]; then SUDO="sudo"; fi
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
# Ninja for new build folders (deps.txt installs it): it starts a library's files without waiting for the
# libraries it links, and spends less time than make between compiles. A configured folder keeps its
# generator; CMAKE_GENERATOR chooses another for new folders.
if [[ -z "${CMAKE_GENERATOR:-}" ]] && command -v ninja >/dev/null; then export CMAKE_GENERATOR=Ninja; fi
# Built with clang when it is there (deps.txt installs it), like the sanitizer and fuzz passes: it
# compiles this tree in about a fifth less time than GCC, and ./play and ./check share this, so what
# runs is what was tested. CC=gcc CXX=g++ (with a fresh BUILD_DIR) builds with GCC. A build folder that
# is already configured keeps its compiler (CMake reads CC and CXX only the first time).
compiler=()
if [[ -z "${CC:-}" && -z "${CXX:-}" ]] && command -v clang >/dev/null && command -v clang++ >/dev/null; then
  compiler=(CC=clang CXX=clang++)
fi
env "${compiler[@]}" cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIVANTA_WERROR=ON
cmake --build "$BUILD_DIR" -j "$JOBS" ${BUILD_TARGETS:-}
