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

source "$ROOT/tools/build-env.sh"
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
