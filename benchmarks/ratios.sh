#!/usr/bin/env bash
# Runs every ratio benchmark RUNS times (3 unless set) and prints the last line of each run, the
# "NAME: ratio R (median), p99 P, baseline B" of every benchmark. CPUS=0,1 pins everything (the
# programs a benchmark starts included) to those cores. Peak memory: benchmarks/peak_memory.sh. bench start and bench idle need a display:
# without one they run under xvfb-run.
#   benchmarks/ratios.sh [BUILD_DIR]
set -uo pipefail
BIN="${1:-build}/bin"
RUNS="${RUNS:-3}"
pin=()
[ -n "${CPUS:-}" ] && pin=(taskset -c "$CPUS")
display=()
[ -z "${DISPLAY:-}" ] && display=(xvfb-run -a -s "-screen 0 1600x900x24")
export SDL_AUDIODRIVER=dummy
for run in $(seq 1 "$RUNS"); do
  echo "# run $run${CPUS:+ on cores $CPUS}"
  SDL_VIDEODRIVER=dummy "${pin[@]}" "$BIN/brivanta-tool" bench frame --sprites 200 --labels 30 --size 1280x720 | tail -1
  SDL_VIDEODRIVER=dummy "${pin[@]}" "$BIN/brivanta-tool" bench game | tail -1
  BRIVANTA_ASSETS="$BIN/assets" "${pin[@]}" "$BIN/bench_questions" 2> /dev/null | tail -1
  SDL_VIDEODRIVER=dummy BRIVANTA_ASSETS="$BIN/assets" "${pin[@]}" "$BIN/bench_menus" 2> /dev/null | tail -1
  "${pin[@]}" "${display[@]}" "$BIN/brivanta-tool" bench start | tail -1
  "${pin[@]}" "${display[@]}" "$BIN/brivanta-tool" bench start --to-menu | tail -1
  "${pin[@]}" "${display[@]}" "$BIN/brivanta-tool" bench idle | tail -1
done
