#!/usr/bin/env bash
# Peak resident memory of the real game in a six-player game at 1280x720, driven by keys as a player
# would (xdotool): the splashes skipped, Jugar, Multijugador, six players with the default setup, the
# packs as they are, then about a minute of play (Space rolls and dismisses, 1 answers and picks).
# Prints "peak NAME: R MiB" from /usr/bin/time -v, and what the largest mappings held at the end
# (smaps_rollup and the top mappings by resident size), to tell our share from the drivers'.
#   benchmarks/peak_memory.sh [BUILD_DIR] [software|gl]
# SHOT=FILE keeps a screenshot of the last moment; MEMLOG=FILE keeps the game's stderr. Needs a
# display: without one it starts its own Xvfb.
set -uo pipefail
BIN="${1:-build}/bin"
MODE="${2:-gl}"
PLAY_ROUNDS="${PLAY_ROUNDS:-80}"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
xvfb=""
if [ -z "${DISPLAY:-}" ]; then
  export DISPLAY=:$((90 + RANDOM % 100))
  Xvfb "$DISPLAY" -screen 0 1600x900x24 -nolisten tcp > /dev/null 2>&1 &
  xvfb=$!
  sleep 1
fi
data=$(mktemp -d)
out=$(mktemp)
args=(--size 1280x720 --data-dir "$data" --no-analytics)
[ "$MODE" = software ] && args+=(--software)
# Without a graphics device the game draws in software unless told otherwise.
[ "$MODE" = gl ] && export SDL_RENDER_DRIVER=opengl
/usr/bin/time -v -o "$out" "$BIN/brivanta" "${args[@]}" > /dev/null 2>${MEMLOG:-/dev/null} &
timed=$!
sleep 2
game=$(pgrep -n -f -- "--data-dir $data")
W=$(xdotool search --sync --onlyvisible --pid "$game" | head -1)
k() { xdotool key --window "$W" "$@"; }
k space; sleep 1
k Down Return; sleep 1
k 2; sleep 1.2
k 6; sleep 1.2
for p in 1 2 3 4 5 6; do k Return; sleep 1.4; done
k Return; sleep 3
for i in $(seq 1 "$PLAY_ROUNDS"); do k space; sleep 0.4; k 1; sleep 0.4; done
[ -n "${SHOT:-}" ] && import -window "$W" "$SHOT" 2>/dev/null
rollup=$(grep -E "^(Rss|Anonymous|Pss_File|Pss_Anon)" /proc/"$game"/smaps_rollup | tr -s ' ' | tr '\n' ' ')
top=$(awk '/^[0-9a-f]+-[0-9a-f]+ /{name=$6} /^Rss:/{rss[name]+=$2} END{for (n in rss) printf "%d %s\n", rss[n], (n==""?"[anon]":n)}' /proc/"$game"/smaps | sort -rn | head -8)
kill -TERM "$game"
wait "$timed" # not the Xvfb started above
peak=$(awk '/Maximum resident set size/{print $6}' "$out")
echo "at the end: $rollup"
echo "largest mappings (KiB resident):"
echo "$top"
printf "peak %s: %.1f MiB\n" "$MODE" "$(echo "$peak / 1024" | bc -l)"
rm -rf "$data" "$out"
[ -n "$xvfb" ] && kill "$xvfb"
exit 0
