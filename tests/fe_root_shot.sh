#!/usr/bin/env bash
# kerbline --headless on the sample disc without --skip-fe: once the front end
# has loaded, the root flow reaches the main menu's state (3) through the boot
# flow, and the camera takes' gradient it pushed first is drawn over the
# bottom of the screen, its top light and its bottom dark; a capture of the
# run replays in step.
# Usage: fe_root_shot.sh KERBLINE DISC WORKDIR
set -u
kerbline=$1
disc=$2
work=$3/fe_root_shot
rm -rf "$work"
mkdir -p "$work/save"
frames=320
"$kerbline" --headless --disc "$disc" --save "$work/save" --frames $frames --trace-fe \
  --screenshot-every $frames "$work/shots" --capture "$work/run.jlg" >"$work/out.log" 2>&1
echo "status=$?"
grep "^fe: " "$work/out.log"
"$kerbline" --no-display --disc "$disc" --save "$work/save" --replay "$work/run.jlg" >"$work/replay.log" 2>&1
echo "replay status=$?"
tail -1 "$work/replay.log"
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/shots/frame_$(printf %06d $frames).png" <<'PY'
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
width, height, channels, rows = read_png(sys.argv[1])
sx, sy = width / 640.0, height / 480.0
def px(x, y):
    return tuple(rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3])
# The gradient lies over the bottom third (inside the safe area): the front
# end's colour (230, 230, 200) at its top row, the texture's darkest row
# (30 of 255) at its bottom, nothing above it.
top, bottom, above = px(320, 320), px(320, 460), px(320, 200)
print("probe: top %s bottom %s above %s" % (top, bottom, above))
near = lambda c, want, tol: all(abs(a - b) <= tol for a, b in zip(c, want))
ok = near(top, (230, 230, 200), 16) and near(bottom, (27, 27, 23), 16) and near(above, (0, 0, 0), 4)
print("probe: " + ("the gradient is drawn, light at its top and dark at its bottom" if ok else "FAILED"))
PY
