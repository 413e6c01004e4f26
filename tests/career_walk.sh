#!/usr/bin/env bash
# A new player's first session, undrawn, on an empty save directory with the
# memory card on (career_walk.pad): the boot and its movies, the profile made
# on the splash's notices, the main menu's new career with its intro movie
# and the opening race the new-career set-up runs, the rewards page back to
# the main menu; then the career row's continue (the opening race has ended
# the career's opening flow, so it is offered) into the career map, which
# autosaves on its first visit; the first challenge's race day, its grip race
# raced to the finish with its count, results, celebration and cards, the
# race day's autosave on its way back to the map; the map left through the
# career tree to the main menu and the game quit from the Home-button menu,
# which saves the career. The results rank the grip race's racers by time;
# the capture, replayed on an empty save directory, gives every frame's
# checksums again.
# Usage: career_walk.sh KERBLINE DISC WORKDIR PADSCRIPT
set -u
kerbline=$1
disc=$2
work=$3/career_walk
pad=$4
rm -rf "$work"
mkdir -p "$work/save" "$work/save_replay"
# The quit ends the run well before this; --frames only stops a run gone astray.
frames=24000
"$kerbline" --no-display --disc "$disc" --save "$work/save" --set AIControlPlayerCar=1 --frames $frames \
  --trace-fe --trace-speech --pad-script "$pad" --capture "$work/one.jlg" --audio-out "$work/a.wav" >"$work/out.log" 2>&1
echo "status=$?"
grep -E "^fe: (push (Splash|FeMainMenu|FEHubMap|FEHubOnline|FeEventMatchup)\.fng|movie |FEMainStateManager state [34]$|WiiFEMemcardAutoSaveStateManager state 0|celebration:)|^boot flow: movie [A-Za-z_]+$|^script: (hub script: (the race day opens|event 0 starts|event over|back to the hub)|race script: (event [0-9_]+ (enters initial|started by its hub)|countdown|go|finished in .*|race-day results|post-race))$|^game: quit to the front end|^save: career saved" \
  "$work/out.log"
last=$(grep "^frames:" "$work/out.log")
echo "run: ${last%%;*}"
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/out.log" "$frames" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
# The run ended on the Home-button menu's quit, not on the frame limit.
m = re.search(r"^frames: (\d+);", text, re.M)
print("quit: " + ("the Home-button menu ended the run" if m and int(m.group(1)) < int(sys.argv[2]) else "FAILED"))
# The hub race's results: each row "N. | name | m:ss,cc", ranked by time.
rows = re.findall(r"^fe: matchup row (\d+): (\d+)\. \| ([^|]+) \| (\d+):(\d+),(\d+)$", text, re.M)
times = [int(a) * 6000 + int(b) * 100 + int(c) for _, _, _, a, b, c in rows]
places = [int(p) for _, p, _, _, _, _ in rows]
print("results: %s" % ", ".join("%s %s" % (p, n) for _, p, n, _, _, _ in rows))
print("results: " + ("the grip race ranks its six racers by time" if len(rows) == 6 and places == list(range(1, 7)) and
                     times == sorted(times) and any("Player" in r[2] for r in rows) else "FAILED"))
PY
# The replay, on an empty save directory: every frame's input-log checksums as the run had them.
"$kerbline" --no-display --disc "$disc" --save "$work/save_replay" --trace-speech --replay "$work/one.jlg" \
  >"$work/replay.log" 2>&1
echo "replay status=$?"
grep "checksums" "$work/out.log" >"$work/run.sums"
grep "checksums" "$work/replay.log" >"$work/replay.sums"
a=$(grep "^frames:" "$work/out.log")
b=$(grep "^frames:" "$work/replay.log")
if [ -s "$work/run.sums" ] && cmp -s "$work/run.sums" "$work/replay.sums" && [ -n "$a" ] && [ "$a" = "$b" ]; then
  echo "replay: every frame in step"
else
  echo "replay: out of step"
fi
