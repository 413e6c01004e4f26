#!/usr/bin/env bash
# kerbline --headless on the sample disc with the zoom pad script: behind the
# main menu the garage scene's car stands over the menu's open top right
# (black without it), in its paint (red and blue well above green, which
# nothing else on the screen wears), turning on its turntable; held
# C brings the camera in, so the car covers more of that corner and reaches
# higher than at the same frame of a run without the press (the turntable
# stands at the same angle in both).
# Usage: garage_zoom_shot.sh KERBLINE DISC WORKDIR SCRIPT
set -u
kerbline=$1
disc=$2
work=$3/garage_zoom_shot
script=$4
rm -rf "$work"
mkdir -p "$work/save" "$work/still_save"
# The memory card is off: an empty save directory would meet the first boot's questions.
# Drawn only for the pictures read (550 to 750, the run without the press
# not 600), each from three frames before it: what the GPU side keeps from frame
# to frame is made again by then; the rest runs as it would undrawn.
"$kerbline" --headless --draw-frames 547-550,597-600,647-650,697-700,747-750 --disc "$disc" --save "$work/save" --set IsMemcardEnabled=0 --frames 750 --trace-fe \
  --pad-script "$script" --screenshot-every 50 "$work/shots" >"$work/out.log" 2>&1
echo "status=$?"
grep "^fe: push" "$work/out.log"
grep -v 'buttons=C' "$script" | grep -v '^606 ' >"$work/still.pad"
"$kerbline" --headless --draw-frames 547-550,647-650,697-700,747-750 --disc "$disc" --save "$work/still_save" --set IsMemcardEnabled=0 --frames 750 \
  --pad-script "$work/still.pad" --screenshot-every 50 "$work/still_shots" >"$work/still.log" 2>&1
echo "still status=$?"
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work" <<'PY'
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
def corner(shots, frame):
    width, height, channels, rows = read_png(os.path.join(sys.argv[1], shots, "frame_%06d.png" % frame))
    sx, sy = width / 640.0, height / 480.0
    # The menu's open top right, above its second column's panel.
    return {(x, y): tuple(rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3])
            for y in range(0, 112, 2) for x in range(330, 640, 2)}
near = lambda a, b: all(abs(p - q) <= 24 for p, q in zip(a, b))
lit = lambda c: [p for p, v in c.items() if max(v) > 24]
share = lambda c: len(lit(c)) / float(len(c))
top = lambda c: min([y for x, y in lit(c)] or [999])
# The car's paint: only at the car, over the corner's bottom edge where its
# body shows above the second column's panel.
paint = lambda v: v[0] > 60 and v[2] > 60 and v[1] + 40 < v[0] and v[1] + 40 < v[2]
width, height, channels, rows = read_png(os.path.join(sys.argv[1], "still_shots", "frame_000550.png"))
painted = [(x * 640 // width, y * 480 // height) for y in range(height) for x in range(width)
           if paint(rows[y][x * channels:x * channels + 3])]
outside = [p for p in painted if p[0] < 300 or p[1] > 125]
print("probe: %d painted pixels, %d away from the car" % (len(painted), len(outside)))
print("probe: " + ("the car wears its paint, a colour nothing else shows" if len(painted) > 300 and not outside else "FAILED"))
before, turned = corner("shots", 550), corner("shots", 600)
moved = sum(1 for p in before if not near(before[p], turned[p])) / float(len(before))
print("probe: corner lit %.2f then %.2f, changed %.2f" % (share(before), share(turned), moved))
print("probe: " + ("the garage car stands behind the main menu and turns"
                   if share(before) > 0.2 and share(turned) > 0.2 and moved > 0.05 else "FAILED"))
ok = True
for frame in (650, 700, 750):
    zoomed, still = corner("shots", frame), corner("still_shots", frame)
    print("probe: frame %d lit %.2f top %d, without the zoom %.2f top %d" %
          (frame, share(zoomed), top(zoomed), share(still), top(still)))
    ok = ok and share(zoomed) > share(still) * 1.25 and top(zoomed) + 20 < top(still)
print("probe: " + ("the car is bigger after the zoom-in" if ok else "FAILED"))
PY
