#!/usr/bin/env bash
# kerbline --headless --skip-fe on the sample hub's first race, the AI driving,
# its pad script (scenes/pad/pause_restart.pad) pausing mid-lap and answering
# yes to the restart question: the race starts over from its grid, the
# restart's loading screen goes, and the race counts down (3, 2, 1) and goes
# again; paused once more, the quit answered yes leaves for the main menu.
# The restart's and the quit's loading screens go up as the choices are
# made. The shot at frame 1250, racing after the new go, is probed for the
# loading bar: none. The run's capture replays in step.
# Usage: race_pause_restart_quit_run.sh KERBLINE DISC WORKDIR SCRIPT
set -u
kerbline=$1
disc=$2
work=$3/race_pause_restart
script=$4
rm -rf "$work"
mkdir -p "$work/save"
# Drawn only for the one picture read (1250), from three frames before it: what
# the GPU side keeps from frame to frame is made again by then; the rest runs as it would undrawn.
"$kerbline" --headless --draw-frames 1247-1250 --disc "$disc" --save "$work/save" --skip-fe --set SkipFERaceID=1_1_1 \
  --set AIControlPlayerCar=1 --pad-script "$script" --trace-fe --frames 1600 \
  --screenshot-every 1250 "$work/shots" --capture "$work/run.jlg" >"$work/out.log" 2>&1
status=$?
grep -E "^fe: FEManager's flow|^race status: the (race starts over|restart's loading screen|restarted race counts in)|^script: race script: (countdown|go)$|^hud: (GO|[0-9])$|^fe: push FeMainMenu.fng|^loading screen: [^ ]+ (down$|up )" "$work/out.log"
echo "status=$status"
mkdir -p "$work/save_replay"
"$kerbline" --no-display --disc "$disc" --save "$work/save_replay" --replay "$work/run.jlg" >"$work/replay.log" 2>&1
echo "replay status=$?"
a=$(grep "^frames:" "$work/out.log")
b=$(grep "^frames:" "$work/replay.log")
if [ -n "$a" ] && [ "$a" = "$b" ]; then echo "replay: in step"; else echo "replay: out of step"; fi
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/shots" <<'PY'
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png

def orange(image, box):
    width, height, channels, rows = image
    sx, sy = width / 640.0, height / 480.0
    n = 0
    for y in range(int(box[1] * sy), int(box[3] * sy)):
        for x in range(int(box[0] * sx), int(box[2] * sx)):
            r, g, b = rows[y][x * channels:x * channels + 3]
            n += r > 200 and 110 < g < 170 and b < 60
    return n

shots = sorted(f for f in os.listdir(sys.argv[1]) if f.endswith('.png'))
print('racing again: loading bar %d' % orange(read_png(os.path.join(sys.argv[1], shots[-1])), (180, 400, 460, 420)))
PY
