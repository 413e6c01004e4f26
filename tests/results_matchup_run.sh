#!/usr/bin/env bash
# kerbline --headless --skip-fe on the sample disc's grip race (1_1_1), the
# AI driving, a picture every 25 frames: after the finish the race-result
# flow shows the results table on the event matchup screen. The trace reads
# the table's rows from the package's objects, in the order of the results
# printed at the run's exit; the pictures show one solid row quad per racer,
# the player's in its highlight, and none below. The pad script's 1 (the
# pages' fourth extra button) opens the player's statistics page, back
# returns to the table, and accept ends the flow with the continue code,
# which tells gameplay the flow is ready for the outro. A second run without
# a press ends with the results page still up.
# Usage: results_matchup_run.sh KERBLINE DISC WORKDIR PADSCRIPT
set -u
kerbline=$1
disc=$2
work=$3/results_matchup_run
pad=$4
rm -rf "$work"
mkdir -p "$work/save" "$work/save2"
# Drawn only for the table's pictures (9300, 9475, 9575), each from three
# frames before it: what the GPU side keeps from frame to frame is made again
# by then; the rest runs as it would undrawn.
"$kerbline" --headless --draw-frames 9297-9300,9472-9475,9572-9575 --disc "$disc" --save "$work/save" --skip-fe --set SkipFERaceID=1_1_1 \
  --set AIControlPlayerCar=1 --set SkipFENumAICars=3 --trace-fe --pad-script "$pad" --frames 9600 \
  --screenshot-every 25 "$work/shots" >"$work/out.log" 2>&1
echo "status=$?"
grep -E "^fe: (load GLOBAL.InGamePostrace|push FeEventMatchup|push FePostRaceStats|FERaceResultStateManager|matchup row|statistics page)|ready for the outro" "$work/out.log"
# The rows in the table's order (each row once: back from the statistics
# page fills the table again) against the results' order.
table=$(grep -E "^fe: matchup row" "$work/out.log" | awk '!seen[$4]++' | sed -E 's/^fe: matchup row [0-9]+: [^|]*\| ([^|]*) \|.*/\1/')
results=$(grep -E "^results: [0-9]+\. " "$work/out.log" | sed -E 's/^results: [0-9]+\. ([^,]*),.*/\1/')
echo "table: $(echo $table)"
echo "results: $(echo $results)"
if [ -n "$table" ] && [ "$table" = "$results" ]; then echo "table: in the results' order"; else
  echo "table: out of order"; fi
# The player's place in the results: its row is the highlighted one.
place=$(echo "$results" | grep -n -x "Player" | cut -d: -f1)
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/shots" "$(echo "$results" | wc -l)" "${place:-0}" <<'PY'
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
shots, racers, place = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
def shot(frame):
    width, height, channels, rows = read_png(os.path.join(shots, "frame_%06d.png" % frame))
    sx, sy = width / 640.0, height / 480.0
    return lambda x, y: tuple(rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3])
near = lambda c, want, tol: all(abs(a - b) <= tol for a, b in zip(c, want))
row_colour, player_colour = (40, 48, 72), (48, 96, 208)
# Row r's quad (1-8) at the table's centre line, right of the names and left of the times.
centre = lambda r: 99 + 24.4 * (r - 1)
want = [player_colour if r == place else row_colour for r in range(1, racers + 1)]
# Before the statistics page and back from it.
for frame in (9300, 9475):
    table = shot(frame)
    probed = [table(400, centre(r)) for r in range(1, 9)]
    print("probe: row quads at frame %d: %s" % (frame, probed))
    ok = racers > 0 and all(near(c, w, 12) for c, w in zip(probed, want))
    ok = ok and not any(near(c, row_colour, 12) or near(c, player_colour, 12) for c in probed[racers:])
    print("probe: " + ("one row quad per racer, the player's highlighted, none below" if ok else "FAILED"))
gone = shot(9575)
print("probe: " + ("the table is gone after accept" if not any(
    near(gone(400, centre(r)), row_colour, 12) for r in range(1, racers + 1)) else "FAILED: the table stays"))
PY
"$kerbline" --no-display --disc "$disc" --save "$work/save2" --skip-fe --set SkipFERaceID=1_1_1 \
  --set AIControlPlayerCar=1 --set SkipFENumAICars=3 --trace-fe --frames 9600 >"$work/stay.log" 2>&1
echo "stay status=$?"
if grep -q "ready for the outro" "$work/stay.log"; then echo "stay: the flow left"; else
  echo "stay: without a press the results page stays"; fi
