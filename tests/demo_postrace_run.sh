#!/usr/bin/env bash
# kerbline --skip-fe with SkipFEDemo on the sample disc's race-day race
# (1_9_1), the AI driving, its pad script (scenes/pad/demo.pad). Drawn, to
# frame 850: a pause mid-lap opens the demonstration pause menu, two entries
# and the first highlighted, and back resumes the race (the shots are
# probed). Undrawn, the whole race: the finish opens the demo's results page
# with the bar on the player's row, accept asks for the driving aids and the
# first button restarts the race (the post-race flow ends with 8): the race
# starts over from its grid and the HUD counts it down to its go again.
# Usage: demo_postrace_run.sh KERBLINE DISC WORKDIR SCRIPT
set -u
kerbline=$1
disc=$2
work=$3/demo_postrace_run
script=$4
rm -rf "$work"
mkdir -p "$work/save" "$work/save2"
# Drawn only for the pause menu's pictures (750, 800), each from three frames
# before it: what the GPU side keeps from frame to frame is made again by then; the rest runs as it would undrawn.
"$kerbline" --headless --draw-frames 747-750,797-800 --disc "$disc" --save "$work/save" --skip-fe --set SkipFERaceID=1_9_1 --set SkipFEDemo=1 \
  --set AIControlPlayerCar=1 --pad-script "$script" --trace-fe --frames 850 \
  --screenshot-every 25 "$work/shots" >"$work/drawn.log" 2>&1
echo "drawn status=$?"
grep -E "^fe: " "$work/drawn.log"
"$kerbline" --no-display --disc "$disc" --save "$work/save2" --skip-fe --set SkipFERaceID=1_9_1 --set SkipFEDemo=1 \
  --set AIControlPlayerCar=1 --pad-script "$script" --trace-fe --frames 10300 >"$work/race.log" 2>&1
echo "race status=$?"
grep -E "^fe: (push|FEManager|FEDemo|demo results)|race script: (post-race|racing|countdown$|go$)|^race status: the (race starts over|restarted race counts in)|^hud: (GO|[123])$" "$work/race.log"
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/shots" <<'PY'
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png

def shot(frame):
    return read_png(os.path.join(sys.argv[1], 'frame_%06d.png' % frame))

def count(image, box, test):
    width, height, channels, rows = image
    sx, sy = width / 640.0, height / 480.0
    n = 0
    for y in range(int(box[1] * sy), int(box[3] * sy)):
        for x in range(int(box[0] * sx), int(box[2] * sx)):
            n += test(*rows[y][x * channels:x * channels + 3])
    return n

orange = lambda r, g, b: r > 200 and 110 < g < 170 and b < 60
grey = lambda r, g, b: 60 < r < 110 and 60 < g < 110 and 70 < b < 120
# The menu's column left of centre: row 1 highlighted, row 2 a plain row, no row 3.
menu = shot(750)
first, second = count(menu, (70, 124, 300, 150), orange), count(menu, (70, 160, 300, 184), grey)
third = count(menu, (70, 194, 300, 220), lambda r, g, b: True) - count(menu, (70, 194, 300, 220), lambda r, g, b: r + g + b < 30)
print('probe: menu rows: first highlighted %s, second plain %s, no third %s' % (first > 2000, second > 2000, third < 100))
print('probe: after back the menu is gone %s' % (count(shot(800), (70, 124, 300, 150), orange) < 100))
PY
