#!/usr/bin/env bash
# Builds the fuzz targets with clang (libraries instrumented for coverage, ASan and UBSan) in their own
# build folder (or in FUZZ_BUILD_DIR when its targets are libFuzzer programs already: ./check passes its
# sanitizer build) and runs each one for FUZZ_SECONDS (30) of wall time from its seed corpus, all at once
# (FUZZ_JOBS limits how many run together). New inputs go to a scratch folder, crash files to
# <build>/artifacts. Skipped with a note when clang is not installed or
# FUZZ_SECONDS is 0. Non-zero exit when a target finds a fault. Called by ./check after the tests.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
FUZZ_BUILD_DIR="${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
FUZZ_SECONDS="${FUZZ_SECONDS:-30}"
source "$ROOT/tools/build-env.sh"
FUZZ_JOBS="${FUZZ_JOBS:-0}"

if [[ "$FUZZ_SECONDS" == 0 ]]; then
  echo "fuzz: FUZZ_SECONDS=0, skipped"
  exit 0
fi
if ! command -v clang >/dev/null || ! command -v clang++ >/dev/null; then
  echo "fuzz: clang is not installed, skipped (the corpus replays ran as tests)"
  exit 0
fi

# A folder whose fuzz targets are libFuzzer programs already (./check passes its sanitizer build when
# clang built it) is used as it is; any other is configured as the fuzz build.
if ! grep -q '^BRIVANTA_LIBFUZZER:INTERNAL=ON$' "$FUZZ_BUILD_DIR/CMakeCache.txt" 2>/dev/null; then
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$FUZZ_BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRIVANTA_WERROR=ON -DBRIVANTA_FUZZ=ON >/dev/null
fi
targets=()
for src in "$ROOT"/tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
cmake --build "$FUZZ_BUILD_DIR" -j "$JOBS" --target "${targets[@]}"

mkdir -p "$FUZZ_BUILD_DIR/artifacts"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
# Every target at once by default: the step then takes FUZZ_SECONDS whatever the number of targets, and
# the targets share the cores (on two cores each gets about 2/7 of one). FUZZ_JOBS=N runs N at a time,
# each with a core of its own when N is the number of cores.
run_target() {
  local target="$1" name="${1#fuzz_}"
  mkdir -p "$scratch/$name"
  local log="$FUZZ_BUILD_DIR/artifacts/$target.log"
  # -timeout catches a read that blocks; the first folder receives what the run finds.
  if "$FUZZ_BUILD_DIR/bin/$target" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$FUZZ_BUILD_DIR/artifacts/$target-" "$scratch/$name" "$ROOT/tests/fuzz/corpus/$name" \
      >"$log" 2>&1; then
    echo "fuzz: $target ok, $(grep -Eo 'cov: [0-9]+' "$log" | tail -1) edges after ${FUZZ_SECONDS} s"
  else
    echo "fuzz: $target FAILED; see $log and $FUZZ_BUILD_DIR/artifacts/"
    tail -n 30 "$log"
    return 1
  fi
}
status=0
running=0
for target in "${targets[@]}"; do
  if (( FUZZ_JOBS > 0 && running >= FUZZ_JOBS )); then
    wait -n || status=1
    running=$((running - 1))
  fi
  run_target "$target" &
  running=$((running + 1))
done
while (( running > 0 )); do
  wait -n || status=1
  running=$((running - 1))
done
exit "$status"
