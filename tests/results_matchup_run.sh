#!/usr/bin/env bash
# kerbline --headless --skip-fe on the sample disc's grip race (1_1_1), the
# AI driving: after the finish the race-result flow shows the results table
# on the event matchup screen (the trace lists its rows in the order of the
# results printed at the run's exit; the shot shows the player's row in its
# highlight and no row below it); accept (A at frame 9500) ends the flow with
# the continue code, which tells gameplay the flow is ready for the outro.
# Usage: results_matchup_run.sh KERBLINE DISC WORKDIR
set -u
kerbline=$1
disc=$2
work=$3/results_matchup_run
rm -rf "$work"
mkdir -p "$work/save"
printf '9500 0 buttons=A\n9504 0 buttons=none\n' >"$work/results.pad"
"$kerbline" --headless --disc "$disc" --save "$work/save" --skip-fe --set SkipFERaceID=1_1_1 \
  --set AIControlPlayerCar=1 --trace-fe --pad-script "$work/results.pad" --frames 9600 \
  --screenshot-every 25 "$work/shots" >"$work/out.log" 2>&1
echo "status=$?"
grep -E "^fe: (load GLOBAL.InGamePostrace|push FeEventMatchup|FERaceResultStateManager|matchup row)|^results: [0-9]" "$work/out.log"
# The rows in the table's order against the results' order.
table=$(grep -E "^fe: matchup row" "$work/out.log" | sed -E 's/^fe: matchup row [0-9]+: [^|]*\| ([^|]*) \|.*/\1/')
results=$(grep -E "^results: [0-9]+\. " "$work/out.log" | sed -E 's/^results: [0-9]+\. ([^,]*),.*/\1/')
if [ -n "$table" ] && [ "$table" = "$results" ]; then echo "table: in the results' order"; else
  echo "table: out of order"; fi
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/shots" <<'PY'
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
def shot(frame):
    width, height, channels, rows = read_png(os.path.join(sys.argv[1], "frame_%06d.png" % frame))
    sx, sy = width / 640.0, height / 480.0
    return lambda x, y: tuple(rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3])
near = lambda c, want, tol: all(abs(a - b) <= tol for a, b in zip(c, want))
px = shot(9475)
# The single line's rows lie 26 apart from y 90; their right ends at x 570 carry no text.
rows = [px(570, 90 + 26 * n) for n in range(3)]
print("probe: rows %s" % rows)
PY
