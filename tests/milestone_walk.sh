#!/usr/bin/env bash
# The walk from an empty save directory into a new career, as far as this
# build reaches: kerbline --headless (the AI at the wheel once a race runs)
# boots on the empty save into the new profile: start at the splash (frame
# 800), A on the autosave warning (1000), start on the on-screen keyboard
# takes the suggested name (1200), A on the assist level (1400) and on the
# profile's and the career's save notices (1600, 2200); the main menu
# follows, its four rows probed (frame 2550), the first highlighted. A on
# the career row (2600) and on its start (2660) begins the career: its intro
# (which counts as played) ends by putting the load up under the
# controller-layout loading screen; the front end's stop closes it with the
# other packages and the region's load puts it up again, the remote's
# picture drawn (frame 2700, probed). The race-day race that load is for and
# the rewards page are not reached yet: the world loads with no race to start.
# The walk's capture, its saves with it, replays in step.
# Usage: milestone_walk.sh KERBLINE DISC WORKDIR
set -u
kerbline=$1
disc=$2
work=$3/milestone_walk
rm -rf "$work"
mkdir -p "$work/save"
frames=2750
printf '800 0 buttons=PLUS\n804 0 buttons=none\n1000 0 buttons=A\n1004 0 buttons=none\n1200 0 buttons=PLUS\n1204 0 buttons=none\n1400 0 buttons=A\n1404 0 buttons=none\n1600 0 buttons=A\n1604 0 buttons=none\n2200 0 buttons=A\n2204 0 buttons=none\n2600 0 buttons=A\n2604 0 buttons=none\n2660 0 buttons=A\n2664 0 buttons=none\n' >"$work/walk.pad"
"$kerbline" --headless --disc "$disc" --save "$work/save" --set AIControlPlayerCar=1 --frames $frames --trace-fe \
  --pad-script "$work/walk.pad" --screenshot-every 25 "$work/shots" --capture "$work/run.jlg" >"$work/out.log" 2>&1
echo "status=$?"
grep -E "^fe: (FEManager state|push FeMainMenu|FEMainStateManager|FEMemcardCreateStateManager)|^loading screen: " "$work/out.log"
# The replay, on an empty save directory: the card's results come from the log.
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
def shot(frame):
    width, height, channels, rows = read_png(os.path.join(sys.argv[1], "frame_%06d.png" % frame))
    sx, sy = width / 640.0, height / 480.0
    return lambda x, y: tuple(rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3])
near = lambda c, want, tol: all(abs(a - b) <= tol for a, b in zip(c, want))
# The menu's rows (centres at x 270, y 130 + 36 n), the first highlighted.
menu = shot(2550)
bars = [menu(270, 130 + 36 * n) for n in range(4)]
lit, dim = (230, 140, 30), (70, 70, 80)
print("probe: menu rows %s" % bars)
ok = [near(c, w, 8) for c, w in zip(bars, [lit, dim, dim, dim])]
print("probe: " + ("the main menu shows four rows, the first highlighted" if all(ok) else "FAILED"))
# The controller layout over the world's load: the remote's white picture in
# its frame left of the button rows, where the menu stood before.
def white(frame):
    width, height, channels, rows = read_png(os.path.join(sys.argv[1], "frame_%06d.png" % frame))
    sx, sy = width / 640.0, height / 480.0
    return sum(all(v > 230 for v in rows[y][x * channels:x * channels + 3])
               for y in range(int(135 * sy), int(345 * sy)) for x in range(int(150 * sx), int(215 * sx)))
print("probe: the remote's picture on the loading screen %s, not over the menu %s" % (white(2700) > 5000, white(2650) < 500))
PY
