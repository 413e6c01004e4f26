#!/usr/bin/env bash
# kerbline --headless --skip-fe on the sample hub's first race, the AI driving,
# its pad script (scenes/pad/pause_restart_quit.pad) pausing mid-lap and
# answering yes to the restart question: the race starts over from its grid
# and counts down again. Later it pauses again and answers yes to the quit
# question: the front end's main menu comes back. The run's trace shows each
# step; the last shot is probed for the main menu's highlighted row.
# Usage: race_pause_restart_quit_run.sh KERBLINE DISC WORKDIR SCRIPT
set -u
kerbline=$1
disc=$2
work=$3/race_pause_restart_quit
script=$4
rm -rf "$work"
mkdir -p "$work/save"
"$kerbline" --headless --disc "$disc" --save "$work/save" --skip-fe --set SkipFERaceID=1_1_1 \
  --set AIControlPlayerCar=1 --pad-script "$script" --trace-fe --frames 2000 \
  --screenshot-every 1000 "$work/shots" >"$work/out.log" 2>&1
status=$?
grep -E "^fe: FEManager's flow|^race status: the race starts over|^script: race script: (countdown|go)$|^game: quit|^game flow: (race region unloaded|LoadingFrontEnd|InFrontEnd)|^fe: push FeMainMenu" "$work/out.log"
echo "status=$status"
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/shots" <<'PY'
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png

def orange(path):
    width, height, channels, rows = read_png(path)
    n = 0
    for y in range(height):
        row = rows[y]
        for x in range(width):
            r, g, b = row[x * channels:x * channels + 3]
            n += r > 200 and 110 < g < 170 and b < 60
    return n

shots = sorted(f for f in os.listdir(sys.argv[1]) if f.endswith('.png'))
print('main menu: highlight %d' % orange(os.path.join(sys.argv[1], shots[-1])))
PY
