#!/usr/bin/env bash
# kerbline --headless on the sample disc without --skip-fe: once the front end
# has loaded, the boot flow shows the splash, its press-start prompt after
# 4 s, and on start the root reaches the main menu's state (3): the menu's
# four rows with the first highlighted over the camera takes' gradient (its
# top light and its bottom dark); a scripted down moves the highlight to the
# second row; behind the menu the garage scene's car stands over the menu's
# open top right, turning. A capture of the run replays in step.
# Usage: fe_root_shot.sh KERBLINE DISC WORKDIR
set -u
kerbline=$1
disc=$2
work=$3/fe_root_shot
rm -rf "$work"
mkdir -p "$work/save"
frames=1100
# Start on the splash at frame 800, down on the menu at 1000. The memory card
# is off (IsMemcardEnabled=0): an empty save directory would otherwise meet the
# first boot's questions and name entry before the menu.
printf '800 0 buttons=PLUS\n804 0 buttons=none\n1000 0 buttons=DOWN\n1004 0 buttons=none\n' >"$work/walk.pad"
# Drawn only for the splash (300, 500) and the menu (900, 1100), each from three
# frames before it: what the GPU side keeps from frame to frame is made again
# by then; the rest runs as it would undrawn.
"$kerbline" --headless --draw-frames 297-300,497-500,897-900,1097-1100 --disc "$disc" --save "$work/save" --set IsMemcardEnabled=0 --frames $frames --trace-fe \
  --pad-script "$work/walk.pad" \
  --screenshot-every 100 "$work/shots" --capture "$work/run.jlg" >"$work/out.log" 2>&1
echo "status=$?"
grep "^fe: " "$work/out.log"
"$kerbline" --no-display --disc "$disc" --save "$work/save" --replay "$work/run.jlg" >"$work/replay.log" 2>&1
echo "replay status=$?"
tail -1 "$work/replay.log"
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/shots" <<'PY'
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
def shot(frame):
    width, height, channels, rows = read_png(os.path.join(sys.argv[1], "frame_%06d.png" % frame))
    sx, sy = width / 640.0, height / 480.0
    return lambda x, y: tuple(rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3])
near = lambda c, want, tol: all(abs(a - b) <= tol for a, b in zip(c, want))
# The splash: its backdrop, the prompt bar hidden at first, shown 4 s on.
splash, prompted = shot(300), shot(500)
print("probe: splash %s prompt %s then %s" % (splash(100, 100), splash(320, 390), prompted(320, 390)))
print("probe: " + ("the splash shows its prompt after 4 s" if near(splash(100, 100), (20, 30, 70), 8) and
                   near(splash(320, 390), (20, 30, 70), 8) and near(prompted(320, 390), (230, 140, 30), 8) else "FAILED"))
# The menu's rows (centres at x 170, y 130 + 36 n): the first highlighted, then the second.
menu, moved = shot(900), shot(1100)
bars = lambda px: [px(270, 130 + 36 * n) for n in range(4)]
lit, dim = (230, 140, 30), (70, 70, 80)
print("probe: menu rows %s then %s" % (bars(menu), bars(moved)))
ok = [near(c, w, 8) for c, w in zip(bars(menu) + bars(moved), [lit, dim, dim, dim, dim, lit, dim, dim])]
print("probe: " + ("the main menu shows four rows, the first highlighted, and down moves to the second" if all(ok) else "FAILED"))
# The gradient lies over the bottom third (inside the safe area), under the
# menu: the front end's colour (230, 230, 200) at its top row, the texture's
# darkest row (30 of 255) at its bottom, nothing above it.
px = menu
top, bottom, above = px(320, 320), px(320, 460), px(320, 200)
# (Above it the garage scene's dark background shows: near black, not the gradient's light.)
print("probe: top %s bottom %s above %s" % (top, bottom, above))
ok = near(top, (230, 230, 200), 16) and near(bottom, (27, 27, 23), 16) and near(above, (0, 0, 0), 8)
print("probe: " + ("the gradient is drawn, light at its top and dark at its bottom" if ok else "FAILED"))
# The garage scene behind the menu: the sample car stands over the menu's
# open top right (black without it) and turns on its turntable, so the area
# changes between two screenshots.
def area(frame):
    width, height, channels, rows = read_png(os.path.join(sys.argv[1], "frame_%06d.png" % frame))
    sx, sy = width / 640.0, height / 480.0
    return [tuple(rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3])
            for y in range(0, 105, 3) for x in range(330, 620, 3)]
first, later = area(900), area(1100)
lit = lambda a: sum(1 for c in a if max(c) > 24) / float(len(a))
moved = sum(1 for a, b in zip(first, later) if not near(a, b, 24)) / float(len(first))
print("probe: car area lit %.2f then %.2f, changed %.2f" % (lit(first), lit(later), moved))
ok = lit(first) > 0.2 and lit(later) > 0.2 and moved > 0.05
print("probe: " + ("the garage car stands behind the menu and turns" if ok else "FAILED"))
PY
