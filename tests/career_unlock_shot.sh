#!/usr/bin/env bash
# kerbline --headless on the sample disc, the memory card off and the
# player's car under its AI: unlock.pad races the sample hub's first event
# from the map, wins it, is back in the race day to its won celebration and
# its won basket's face-down cards, picks one and takes the won dialog's stay,
# then retires from the race day, which hands back to the career map. The map celebrates before the player gets it: it pans to
# the won hub and plays its win, then reveals the challenge beside it that the
# win unlocked, autosaves and shows its first-visit notice; after the notice
# the popup of the selected hub shows its events and its track picture.
# The trace shows the win, the celebration, the cards and the pick, the quit
# and the map flow's states; pixel probes
# read the hubs' dots at their spots and the popup.
# Usage: career_unlock_shot.sh KERBLINE DISC WORKDIR PADSCRIPT
set -u
kerbline=$1
disc=$2
work=$3/career_unlock_shot
pad=$4
rm -rf "$work"
mkdir -p "$work/save"
# Drawn only for the first visit's map (1200) and the return from the retire
# question's OK (10397) on, each stretch from ten frames before its first
# picture: what the GPU side keeps from frame to frame is made again by then;
# the rest runs as it would undrawn.
"$kerbline" --headless --draw-frames 1190-1200,10390-10752 --disc "$disc" --save "$work/save" --set IsMemcardEnabled=0 --set SkipCareerIntro=1 \
  --set AIControlPlayerCar=1 --frames 10752 --trace-fe --pad-script "$pad" --screenshot-every 5 "$work/shots" \
  >"$work/out.log" 2>&1
echo "status=$?"
grep -E "^(script: hub script: (event over|the race day is won)|game: quit|fe: (FEHubMapStateManager|map: tier 3|push (FESdominate|FEMarkerSelection)|marker choice))" "$work/out.log"
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/shots" <<'PY'
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
shots = sys.argv[1]
def shot(frame):
    width, height, channels, rows = read_png(os.path.join(shots, "frame_%06d.png" % frame))
    sx, sy = width / 640.0, height / 480.0
    return lambda x, y: tuple(rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3])
near = lambda c, want, tol=20: all(abs(a - b) <= tol for a, b in zip(c, want))
unlocked, locked, won, ring, ground = (40, 120, 230), (90, 90, 90), (40, 200, 60), (240, 150, 20), (24, 35, 48)
# The spots, with the sample hub selected: the sample hub (won), the challenge
# beside it (locked, then unlocked), and the second tier's hub, a landmark
# the pan moves.
first, challenge, landmark, panned = (284, 249), (320, 249), (476, 249), (359, 249)
fields_per_second = 50
# The first visit's map: the challenge still locked.
before = shot(1200)(*challenge)
print("probe: first visit %s" % (before,))
# The shots after the retire question's OK, in order, each read once.
frames = sorted(int(n[6:12]) for n in os.listdir(shots) if n.startswith("frame_") and int(n[6:12]) >= 10397)
seen = {}
for f in frames:
    px = shot(f)
    seen[f] = {k: px(*p) for k, p in (("first", first), ("challenge", challenge), ("landmark", landmark),
                                      ("panned", panned), ("ring", (268, 249)), ("dark", (140, 100)))}
    # The landmark's row from its first spot rightwards: the view slides in
    # from the right as the map fades in, so a picture before the win finds
    # the landmark at its first spot or still beyond it, whichever frame the
    # five-frame shots happen to catch.
    seen[f]["beyond"] = any(near(px(x, landmark[1]), unlocked) for x in range(landmark[0] - 10, 600, 4))
def first_shot(test):
    return next((f for f in frames if test(seen[f])), None)
win = first_shot(lambda s: near(s["first"], won))
reveal = first_shot(lambda s: near(s["challenge"], unlocked))
print("probe: the win from frame %s, the reveal from frame %s" % (win, reveal))
# The pan: before the win the landmark stands at its first spot (or beyond it,
# sliding in), with the win it stands where the view's move to the won hub took it.
ok = win is not None and near(seen[win]["panned"], unlocked) and not near(seen[win]["landmark"], unlocked) and \
    any(seen[f]["beyond"] for f in frames if f < win)
# The win plays for its 1.25 s (and at most the 0.45 s pan to the next hub
# more) with the challenge hidden (the backing's dark ground shows at its spot)
# and the won hub's ring hidden.
if ok and reveal is not None:
    during = [f for f in frames if win <= f < reveal]
    ok = 1.25 * fields_per_second <= reveal - win <= 1.75 * fields_per_second + 5 and all(
        near(seen[f]["first"], won) and near(seen[f]["challenge"], ground, 8) and not near(seen[f]["ring"], ring)
        for f in during)
print("probe: " + ("the map pans to the won hub and plays its win" if ok else "FAILED"))
# Locked on the first visit, revealed unlocked after the win and so until the notice.
notice = next((f for f in frames if reveal is not None and f > reveal and seen[f]["dark"] == (0, 0, 0)), None)
ok = near(before, locked, 8) and reveal is not None and notice is not None and notice - reveal >= 1.25 * fields_per_second \
    and all(near(seen[f]["challenge"], unlocked) for f in frames if reveal <= f < notice)
print("probe: the notice from frame %s" % notice)
print("probe: " + ("the unlocked hub turns from locked to unlocked" if ok else "FAILED"))
# The last shot, the notice taken down: the popup beside the won hub with the
# first event's field highlighted, an empty field for a slot without an
# event and the streamed track picture (its road around a dark middle); the
# won hub in its selection ring, the challenge unlocked.
last = shot(frames[-1])
probes = [last(352, 122), last(500, 133), last(360, 250), last(405, 250), last(*first), last(268, 249), last(*challenge)]
print("probe: popup %s" % probes)
ok = [near(probes[0], ring), near(probes[1], (19, 19, 20)), near(probes[2], (234, 223, 194), 25),
      near(probes[3], (32, 47, 64)), near(probes[4], won), near(probes[5], ring), near(probes[6], unlocked)]
print("probe: " + ("the popup shows the selected hub's events and its track picture" if all(ok) else "FAILED"))
# The race's pictures are not needed again: only the first visit's map and the return stay.
for n in os.listdir(shots):
    if n.startswith("frame_") and int(n[6:12]) < 10332 and int(n[6:12]) != 1200:
        os.remove(os.path.join(shots, n))
PY
