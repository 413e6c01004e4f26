#!/usr/bin/env bash
# kerbline --headless on the sample disc, the memory card off: from the map to
# the sample hub's race day (summary.pad), whose cars row, car and car actions
# open the blueprint summary of the career car; 1 turns to the player page
# and back. The trace names the summarised car and each page with the slider
# statistics it was given; pixel probes read which page is drawn by its
# toggle's text and its row labels, and measure the three bars against their
# backings.
# Usage: career_summary_shot.sh KERBLINE DISC WORKDIR PADSCRIPT
set -u
kerbline=$1
disc=$2
work=$3/career_summary_shot
pad=$4
rm -rf "$work"
mkdir -p "$work/save"
# Drawn only for the pictures read (1700, 1780, 1840), each from three frames
# before it: what the GPU side keeps from frame to frame is made again by
# then; the rest runs as it would undrawn.
"$kerbline" --headless --draw-frames 1697-1700,1777-1780,1837-1840 --disc "$disc" --save "$work/save" --set IsMemcardEnabled=0 \
  --set SkipCareerIntro=1 --frames 1850 --trace-fe --pad-script "$pad" --screenshot-every 10 "$work/shots" >"$work/out.log" 2>&1
echo "status=$?"
grep -E "^fe: (FEHubStateManager state|FEBlueprintSummaryStateManager|push FEBlueprint|blueprint summary)" "$work/out.log"
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/shots" "$work/out.log" <<'PY'
import os, re, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
def shot(frame):
    width, height, channels, rows = read_png(os.path.join(sys.argv[1], "frame_%06d.png" % frame))
    sx, sy = width / 640.0, height / 480.0
    return lambda x, y: tuple(rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3])
near = lambda c, want, tol: all(abs(a - b) <= tol for a, b in zip(c, want))
lit = lambda c: sum(c) > 450
# The page toggle's text: "SHOW RECORDS" on the physics page, the wider
# "SHOW PERFORMANCE" on the player page, both centred; and the fifth row's
# label: "RED LINE" against the longer "WIN PERCENTAGE".
def page(frame):
    p = shot(frame)
    wide = any(lit(p(x, y)) for y in range(72, 86) for x in list(range(226, 248)) + list(range(392, 414)))
    long_label = any(lit(p(x, y)) for y in range(200, 212) for x in range(160, 210))
    return "player" if wide and long_label else "physics" if not wide and not long_label else "mixed"
pages = [page(f) for f in (1700, 1780, 1840)]
print("probe: pages %s" % pages)
print("probe: " + ("the physics page, then the player page, then the physics page" if pages == ["physics", "player", "physics"] else "FAILED"))
# Each bar on its backing, on the player page: the bar's share of the backing
# is its fill over the quarter a level spans, in its level's colour.
traced = [l for l in open(sys.argv[2]).read().split("\n") if l.startswith("fe: blueprint summary of ") and "player page" in l]
figures = [int(n) if "." not in n else float(n) for n in re.findall(r"bars (\S+) (\S+), (\S+) (\S+), (\S+) (\S+)", traced[0])[0]] if traced else []
colours = {0: (200, 230, 110), 1: (210, 240, 20), 2: (240, 200, 20), 3: (255, 120, 0)}
p = shot(1780)
backing = p(380, 346) # above the bar, within its taller backing
ok = len(figures) == 6
for bar in range(3):
    if not ok: break
    level, fill = figures[2 * bar], figures[2 * bar + 1]
    y = 352 + 24.5 * bar
    # From the bar's left end: the run of its colour, then the backing's.
    start = next((x for x in range(330, 600) if near(p(x, y), colours[level], 30)), None)
    if start is None:
        ok = False
        print("probe: bar %d not found" % (bar + 1))
        break
    end = start
    while near(p(end, y), colours[level], 30): end += 1
    right = end
    while near(p(right, y), backing, 8): right += 1
    share = (end - start) / float(right - start)
    print("probe: bar %d: level %d, fill %.3f, drawn share %.3f" % (bar + 1, level, fill, share))
    ok = ok and not near(p(start - 1, y), backing, 8) and abs(share - fill / 0.25) <= 0.02
print("probe: " + ("the three bars are sized as the slider statistics give" if ok else "FAILED"))
PY
