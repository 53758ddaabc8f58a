#!/usr/bin/env bash
# Builds brivanta-server and the server's test suite (which drives the network client, platform/net) with
# ThreadSanitizer in their own build folder (TSAN_DIR, build-tsan) and runs the suite on SQLite and on
# PostgreSQL, TSAN_RUNS times (1). Every process the tests start writes its reports to
# <build>/tsan-reports; any report fails the pass and is printed. Races inside third-party libraries are
# suppressed by tools/sanitizers/tsan.supp, each entry with its reason. Needs clang (GCC 12 warns about
# Asio's fences under TSan, and warnings are errors). Called by ./check when TSAN=1.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TSAN_DIR="${TSAN_DIR:-$ROOT/build-tsan}"
TSAN_RUNS="${TSAN_RUNS:-1}"
source "$ROOT/tools/build-env.sh"

if ! command -v clang >/dev/null || ! command -v clang++ >/dev/null; then
  echo "tsan: clang is not installed" >&2
  exit 1
fi

CC=clang CXX=clang++ cmake -S "$ROOT" -B "$TSAN_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIVANTA_WERROR=ON \
  -DBRIVANTA_TSAN=ON >/dev/null
cmake --build "$TSAN_DIR" -j "$JOBS" --target test_server brivanta-server

reports="$TSAN_DIR/tsan-reports"
mkdir -p "$reports"
rm -f "$reports"/report.*
failed=0
for ((run = 1; run <= TSAN_RUNS; ++run)); do
  (cd "$TSAN_DIR" && ctest --output-on-failure -j "$JOBS" -R '^server(_postgresql)?$') || failed=1
done
shopt -s nullglob
found=("$reports"/report.*)
if ((${#found[@]})); then
  cat "${found[@]}"
  echo "tsan: ${#found[@]} process(es) reported races; the reports are in $reports" >&2
  exit 1
fi
if ((failed)); then
  echo "tsan: the server tests failed under ThreadSanitizer" >&2
  exit 1
fi
echo "tsan: no races in $TSAN_RUNS run(s) of the server tests"
