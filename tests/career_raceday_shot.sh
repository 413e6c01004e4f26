#!/usr/bin/env bash
# kerbline --headless on the sample disc, the memory card off: from the main
# menu's career choice and the map, Accept on the sample hub opens its car
# choice (raceday.pad): a grip step of two own cars, a drag step and a bonus
# step, then the drag warning the hub's wheelie run asks for, and the race
# day. The trace shows each list offered, the garage's car following the
# highlight and the picks; the race day's menu, the car list highlighted,
# names the picked cars. Pixel probes read the garage car and the car's
# bars beside the list, and the hub menu's car list.
# Usage: career_raceday_shot.sh KERBLINE DISC WORKDIR PADSCRIPT
set -u
kerbline=$1
disc=$2
work=$3/career_raceday_shot
pad=$4
rm -rf "$work"
mkdir -p "$work/save"
# Drawn only for the pictures read, the car choice's (1290 to 1600) and the
# race day's menu (2040), each from three frames before it: what the GPU side
# keeps from frame to frame is made again by then; the rest runs as it would
# undrawn.
"$kerbline" --headless --draw-frames 1287-1290,1347-1350,1407-1410,1497-1500,1597-1600,2037-2040 --disc "$disc" --save "$work/save" --set IsMemcardEnabled=0 --set SkipCareerIntro=1 \
  --frames 2050 --trace-fe --pad-script "$pad" --screenshot-every 10 "$work/shots" >"$work/out.log" 2>&1
echo "status=$?"
grep -E "^fe: (FEHubMapStateManager state 11|FEHubMapCarSelectStateManager|car choice|FEHubStateManager state 1|hub cars)|^script: hub script: the race day opens" "$work/out.log"
# The grip step's garage follows the highlight: its first car, the second
# after right, the first again after left, and that one is picked.
PYTHONDONTWRITEBYTECODE=1 python3 - "$work/out.log" <<'PY'
import re, sys
lines = open(sys.argv[1]).read().split("\n")
grip = next((l for l in lines if re.match(r"fe: car choice: player 0, grip step, filter \d of \d: ", l)), "")
cars = grip.split(": ")[-1].split()
shown = [l.split()[-1] for l in lines if l.startswith("fe: car choice: the garage shows car ")]
taken = [l for l in lines if " grip step takes car " in l]
ok = len(cars) == 2 and shown[:3] == [cars[0], cars[1], cars[0]] and taken and cars[0] in taken[0]
print("trace: " + ("the garage follows the grip step's highlight" if ok else "FAILED %s %s" % (cars, shown)))
PY
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/shots" <<'PY'
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
def shot(frame):
    width, height, channels, rows = read_png(os.path.join(sys.argv[1], "frame_%06d.png" % frame))
    sx, sy = width / 640.0, height / 480.0
    return lambda x, y: tuple(rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3])
near = lambda c, want, tol: all(abs(a - b) <= tol for a, b in zip(c, want))
# Lit pixels where the garage car stands behind the list, clear of the texts
# and of the statistics panel.
def garage(frame):
    p = shot(frame)
    return sum(1 for y in range(90, 300, 2) for x in range(290, 640, 2)
               if not (445 <= x <= 612 and 95 <= y <= 280) and sum(p(x, y)) > 150)
lit = [garage(f) for f in (1290, 1350, 1410, 1500, 1600)]
print("probe: garage lit %s" % lit)
print("probe: " + ("the garage car stands behind each step" if min(lit) > 150 else "FAILED"))
# The middle bar of the highlighted car's statistics: short for the grip
# cars, long for the drag car, short again for the bonus step's grip car.
green, backing = (40, 200, 60), (60, 60, 70)
bars = [shot(f)(525, 210) for f in (1410, 1500, 1600)]
print("probe: bars %s" % bars)
ok = near(bars[0], backing, 20) and near(bars[1], green, 30) and near(bars[2], backing, 20)
print("probe: " + ("the car's bars follow the highlighted car" if ok else "FAILED"))
# The race day's menu with its car row highlighted: the preview lists three
# named cars (light text on the dark rows) beside the orange row.
menu = shot(2040)
rows = [any(sum(menu(x, y)) > 450 for x in range(348, 470)) for y in (139, 173, 207, 241)]
print("probe: car list rows %s, highlight %s" % (rows, menu(250, 207)))
ok = rows == [True, True, True, False] and near(menu(250, 207), (230, 140, 30), 30)
print("probe: " + ("the hub's car list names the three picked cars" if ok else "FAILED"))
PY
