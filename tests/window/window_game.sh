#!/usr/bin/env bash
# Starts brivanta in a virtual X screen with a scratch data folder, goes from the splashes through
# the menus to a one-player game (a click skips the first splash, keys do the rest: a key skips the
# second, ↓ Enter is "Jugar", 1 is "Un Jugador", Enter confirms the default name, Enter on the pack
# screen starts the game), clicks until a question is on
# screen (the clicks dismiss the start panel and roll), answers it with the key 1, and checks the
# screenshots: the board at the start, a question card later, the program still running after the key.
set -uo pipefail
GAME="$1"
ASSETS="$2"
for tool in xvfb-run Xvfb xdotool import convert; do
  if ! command -v "$tool" > /dev/null; then
    echo "SKIPPED: $tool is not installed (apt-get install xvfb xdotool imagemagick); the real-window test did not run"
    exit 77
  fi
done
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

cat > "$WORK/inside.sh" << 'INNER'
#!/usr/bin/env bash
set -uo pipefail
GAME="$1"; ASSETS="$2"; WORK="$3"
unset SDL_VIDEODRIVER SDL_AUDIODRIVER
export SDL_AUDIODRIVER=dummy
"$GAME" --data-dir "$WORK/data" --assets "$ASSETS" --windowed --size 960x640 > "$WORK/game.log" 2>&1 &
PID=$!
# The colour of one screen pixel of a screenshot, as "r g b".
pixel() { convert "$1" -crop 1x1+"$2"+"$3" -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:; }
# White (the player's answer rows; the computer's are grey).
white() { local r g b; read -r r g b <<< "$(pixel "$@")"; [ $((r + g + b)) -gt 750 ]; }
WIN=""
for _ in $(seq 1 40); do
  WIN="$(xdotool search --name Brivanta 2> /dev/null | head -1)"
  [ -n "$WIN" ] && break
  sleep 0.5
done
if [ -z "$WIN" ]; then echo "FAIL: no Brivanta window"; cat "$WORK/game.log"; kill $PID 2> /dev/null; exit 1; fi
sleep 1
xdotool mousemove --window "$WIN" 480 320 click 1
sleep 1.2
import -window root "$WORK/splash.png"
xdotool key --window "$WIN" space
sleep 1.2
import -window root "$WORK/menu.png"
xdotool key --window "$WIN" Down Return
sleep 0.6
xdotool key --window "$WIN" 1
sleep 1.2
xdotool key --window "$WIN" Return
sleep 1.2
xdotool key --window "$WIN" Return
sleep 2
import -window root "$WORK/start.png"
found=0
for _ in $(seq 1 90); do
  # The player's question: its first two answer rows are white at both ends, where neither the board
  # nor the start panel is.
  import -window root "$WORK/now.png"
  if white "$WORK/now.png" 200 320 && white "$WORK/now.png" 760 430; then found=1; break; fi
  # Below the answer rows, so a click never answers: it dismisses the start panel or rolls.
  xdotool mousemove --window "$WIN" 480 612 click 1
  sleep 0.7
done
cp "$WORK/now.png" "$WORK/question.png"
xdotool key --window "$WIN" 1
sleep 0.7
import -window root "$WORK/answered.png"
answered=0
white "$WORK/answered.png" 200 320 || answered=1
alive=0; kill -0 $PID 2> /dev/null && alive=1
kill $PID 2> /dev/null; wait $PID 2> /dev/null
# WINDOW_TEST_KEEP=DIR keeps the screenshots for a look.
[ -n "${WINDOW_TEST_KEEP:-}" ] && cp "$WORK"/splash.png "$WORK"/menu.png "$WORK"/start.png "$WORK"/question.png "$WORK"/answered.png "$WINDOW_TEST_KEEP"/
# The board: its dark green felt at the left edge of the play area, outside every panel.
read -r r g b <<< "$(pixel "$WORK/start.png" 20 320)"
if [ "$g" -le "$r" ] || [ "$g" -le "$b" ] || [ $((r + g + b)) -gt 450 ]; then
  echo "FAIL: the board's felt is not at the window's left edge ($r $g $b)"; exit 1
fi
[ $found = 1 ] || { echo "FAIL: no question came on screen within a minute of clicks"; cat "$WORK/game.log"; exit 1; }
[ $alive = 1 ] || { echo "FAIL: the game ended after the answer key"; cat "$WORK/game.log"; exit 1; }
[ $answered = 1 ] || { echo "FAIL: the key 1 did not answer the question"; exit 1; }
echo "OK: splashes, menus, board, question and a key answer in a real window"
INNER
chmod +x "$WORK/inside.sh"
WINDOW_TEST_KEEP="${WINDOW_TEST_KEEP:-}" xvfb-run -a -s "-screen 0 960x640x24" "$WORK/inside.sh" "$GAME" "$ASSETS" "$WORK"
