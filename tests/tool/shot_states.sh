#!/usr/bin/env bash
# A full `brivanta-tool shot` run draws every state as a run of that state alone does: nothing an earlier
# state leaves behind (a setting, the online room service, questions marked read) shows in a later one.
# Checked on states that come after ones that change those: byte-equal PNGs at one size.
set -uo pipefail
TOOL="$1"
ASSETS="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
"$TOOL" shot --out "$WORK/all" --size 960x640 --assets "$ASSETS" > /dev/null || { echo "the full run failed"; exit 1; }
failed=0
for state in game-question-focus game-question-longest game-question-large-text menus-online-no-server; do
  "$TOOL" shot --out "$WORK/one" --size 960x640 --assets "$ASSETS" --state "$state" > /dev/null || { echo "$state failed alone"; failed=1; continue; }
  if ! cmp -s "$WORK/all/$state-960x640.png" "$WORK/one/$state-960x640.png"; then
    echo "$state differs between the full run and a run of it alone"
    failed=1
  fi
done
exit $failed
