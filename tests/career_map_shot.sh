#!/usr/bin/env bash
# kerbline --headless on the sample disc, the memory card off: the main
# menu's career choice opens the career map flow, which shows the tree menu
# ("FEHubTree.fng"); its map row switches to the career map ("FEHubMap.fng"),
# whose backing picture streams in behind the hubs; right moves the selection
# to the second tier's hub (the map pans to its part) and left back; minus
# hides the details and the right trigger steps to the next tier's key hub.
# Beside the selected hub its popup shows the events and the track picture.
# The trace shows the flow's states and selections; pixel probes read the
# backing's streets and blocks and the highlighted hub's ring.
# Usage: career_map_shot.sh KERBLINE DISC WORKDIR PADSCRIPT
set -u
kerbline=$1
disc=$2
work=$3/career_map_shot
pad=$4
rm -rf "$work"
mkdir -p "$work/save"
# Drawn only for the map's pictures read (1200, 1300, 1400), each from three
# frames before it: what the GPU side keeps from frame to frame is made again
# by then; the rest runs as it would undrawn.
"$kerbline" --headless --draw-frames 1197-1200,1297-1300,1397-1400 --disc "$disc" --save "$work/save" --set IsMemcardEnabled=0 --set SkipCareerIntro=1 \
  --frames 1420 --trace-fe --pad-script "$pad" --screenshot-every 50 "$work/shots" >"$work/out.log" 2>&1
echo "status=$?"
grep -E "^fe: (push FEHub|FEHubMapStateManager|map|camera)" "$work/out.log"
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/shots" <<'PY'
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
def shot(frame):
    width, height, channels, rows = read_png(os.path.join(sys.argv[1], "frame_%06d.png" % frame))
    sx, sy = width / 640.0, height / 480.0
    return lambda x, y: tuple(rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3])
near = lambda c, want, tol: all(abs(a - b) <= tol for a, b in zip(c, want))
street, block = (74, 106, 80), (28, 36, 48)
ring, dot = (240, 150, 20), (40, 120, 230)
# On the map, the sample hub selected: the backing's street above a block,
# the hub's blue dot inside its orange ring.
first = shot(1200)
probes = [first(320, 30), first(320, 100), first(283, 249), first(268, 249)]
print("probe: map %s" % probes)
ok = [near(c, w, 20) for c, w in zip(probes, [street, block, dot, ring])]
print("probe: " + ("the backing is streamed in behind the highlighted hub" if all(ok) else "FAILED"))
# Right: the second hub highlighted, the first one's ring gone.
moved = shot(1300)
probes = [moved(141, 249), moved(128, 249), moved(69, 249), moved(56, 249)]
print("probe: moved %s" % probes)
ok = [near(probes[0], dot, 20), near(probes[1], ring, 20), near(probes[2], dot, 20), not near(probes[3], ring, 40)]
print("probe: " + ("right moves the highlight to the second hub" if all(ok) else "FAILED"))
# Back on the sample hub, the right trigger lands on the next tier's key hub: the second hub again.
stepped = shot(1400)
probes = [stepped(141, 249), stepped(128, 249), stepped(56, 249)]
print("probe: stepped %s" % probes)
ok = [near(probes[0], dot, 20), near(probes[1], ring, 20), not near(probes[2], ring, 40)]
print("probe: " + ("the right trigger steps to the next tier's key hub" if all(ok) else "FAILED"))
# The popup beside the sample hub, its details open: the first event's field
# highlighted, an empty field for a slot without an event, and the streamed
# track picture (its road around a dark middle); minus closed the details by
# the last shot, so the picture's spot shows the map again.
popup = shot(1200)
probes = [popup(352, 122), popup(500, 133), popup(360, 250), popup(405, 250), stepped(360, 250)]
print("probe: popup %s" % probes)
ok = [near(probes[0], ring, 20), near(probes[1], (19, 19, 20), 20), near(probes[2], (234, 223, 194), 25),
      near(probes[3], (32, 47, 64), 20), not near(probes[4], (234, 223, 194), 60)]
print("probe: " + ("the popup shows the hub's events and its streamed track picture" if all(ok) else "FAILED"))
PY
