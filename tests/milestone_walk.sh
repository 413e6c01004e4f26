#!/usr/bin/env bash
# The walk from an empty save directory into a new career's opening race:
# kerbline --headless (the AI at the wheel once the race runs) boots on the
# empty save into the new profile: start at the splash (frame 800), its
# prompt probed before (300) and after 4 s (500); A on the autosave warning
# (1000), start on the on-screen keyboard takes the suggested name (1200), A
# on the assist level (1400) and on the profile's and the career's save
# notices (1600, 2200); the main menu follows, its four rows probed (frame
# 2550), the first highlighted. A on the career row (2600), down twice to
# its new career (2660, 2680) and A (2720): the front end unloads and the
# opening race loads on the development track and runs with the player on
# its grid; the race's sky probed and its picture changing (3100, 3600).
# The walk goes on through the race, the AI driving it to its finish (the
# first lap's time flashed once the crew prompt, a looping message of a
# higher priority, gives the panel up on the back straight: 8580-8620, before
# the gaps to the cars ahead and behind take the panel), which
# opens the race-day rewards page (the trace reads the page's objects), whose
# accept (frame 13600) quits to the front end: the main menu is pushed again
# over the garage car, which draws from the race's freed memory no more. The
# walk's capture, its saves with it, replays in step. Drawing the whole walk
# costs many minutes, so only the pictures the probes read are drawn, each
# from three frames before it (a stretch's first frame is copied out black);
# the rest runs as it does undrawn.
# Usage: milestone_walk.sh KERBLINE DISC WORKDIR
set -u
kerbline=$1
disc=$2
work=$3/milestone_walk
rm -rf "$work"
mkdir -p "$work/save"
frames=14000
printf '800 0 buttons=PLUS\n804 0 buttons=none\n1000 0 buttons=A\n1004 0 buttons=none\n1200 0 buttons=PLUS\n1204 0 buttons=none\n1400 0 buttons=A\n1404 0 buttons=none\n1600 0 buttons=A\n1604 0 buttons=none\n2200 0 buttons=A\n2204 0 buttons=none\n' >"$work/walk.pad"
printf '2600 0 buttons=A\n2604 0 buttons=none\n2660 0 buttons=DOWN\n2664 0 buttons=none\n2680 0 buttons=DOWN\n2684 0 buttons=none\n2720 0 buttons=A\n2724 0 buttons=none\n13600 0 buttons=A\n13604 0 buttons=none\n' >>"$work/walk.pad"
# The pictures read: the splash, the menu, the count and the race's first
# stretch every 50 frames, the HUD across the lap's end, the flasher, the
# rewards page and the menu after it.
draw=""
for f in 300 500 2550 $(seq 3000 50 3600) $(seq 6675 25 6825) 8560 8580 8600 8620 13575 13700; do
  draw="$draw${draw:+,}$((f - 3))-$f"
done
"$kerbline" --headless --draw-frames "$draw" --disc "$disc" \
  --save "$work/save" --set AIControlPlayerCar=1 --frames $frames --trace-fe --trace-race-frames \
  --pad-script "$work/walk.pad" --screenshot-every 5 "$work/shots" --capture "$work/run.jlg" >"$work/out.log" 2>&1
echo "status=$?"
grep -E "^fe: (FEManager state|push Splash|push FeMainMenu|FEMainStateManager|FEMemcardCreateStateManager)|^loading screen: |^game flow: (UnloadingFrontEnd|LoadingRegion|FinishedGameLoading)|^race grid: place 0|^script: race script: (event|go|racing)" "$work/out.log" | \
  sed '/^script: race script: racing/q'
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
# The splash: its backdrop, the prompt bar hidden at first, shown 4 s on.
splash, prompted = shot(300), shot(500)
print("probe: splash %s prompt %s then %s" % (splash(100, 100), splash(320, 390), prompted(320, 390)))
print("probe: " + ("the splash shows its prompt after 4 s" if near(splash(100, 100), (20, 30, 70), 8) and
                   near(splash(320, 390), (20, 30, 70), 8) and near(prompted(320, 390), (230, 140, 30), 8) else "FAILED"))
# The menu's rows (centres at x 270, y 130 + 36 n), the first highlighted.
menu = shot(2550)
bars = [menu(270, 130 + 36 * n) for n in range(4)]
lit, dim = (230, 140, 30), (70, 70, 80)
print("probe: menu rows %s" % bars)
ok = [near(c, w, 8) for c, w in zip(bars, [lit, dim, dim, dim])]
print("probe: " + ("the main menu shows four rows, the first highlighted" if all(ok) else "FAILED"))
# The opening race: the development track's sky over its top, and the
# picture moving on as the race runs (the front end drew no sky).
race, later = shot(3100), shot(3600)
sky = [race(x, 40) for x in (160, 320, 480)]
moved = sum(1 for x in range(0, 640, 16) for y in range(200, 480, 16) if not near(race(x, y), later(x, y), 24)) / (40.0 * 18)
print("probe: race sky %s, changed %.2f" % (sky, moved))
print("probe: " + ("the opening race runs under the track's sky" if all(near(c, (145, 197, 238), 24) for c in sky) and
                   moved > 0.1 else "FAILED"))
# The HUD: its race information's quad (top left) and its position's (top
# right) from the go (frame 3128 of the race) on, neither during the count.
info, place = (0x18, 0x30, 0xA0), (0x20, 0x78, 0x60)
hud = [(f, shot(f)) for f in range(3000, 3650, 50)]
hud = [(f, s(50, 160), s(510, 112)) for f, s in hud]
print("probe: HUD %s" % hud)
print("probe: " + ("the HUD shows the race information and the position from the go on" if all(
    (near(i, info, 12) and near(p, place, 12)) == (f >= 3150) for f, i, p in hud) else "FAILED"))
# The count's digit, white on the count quad's orange (whose blue is 0),
# centred at (320, 146): a 3 closes on the right below its middle bar, a 2
# runs down to the lower left, a 1 is one upright stroke.
def digit(s):
    ink = lambda x, y: s(x, y)[2] > 60
    right = any(ink(x, y) for x in (321, 322) for y in (147, 148, 149))
    left = any(ink(x, y) for x in (316, 317, 318) for y in (147, 148, 149))
    upright = all(ink(319, y) for y in range(143, 149))
    return {(True, False, False): "3", (False, True, False): "2", (False, False, True): "1"}.get((right, left, upright), "?")
count = [(f, near(shot(f)(300, 110), (0xFF, 0x80, 0x00), 12), digit(shot(f))) for f in (3000, 3050, 3100)]
print("probe: count %s" % count)
print("probe: " + ("the HUD counts 3, 2, 1 on its quad before the go" if [(q, d) for f, q, d in count] ==
                   [(True, "3"), (True, "2"), (True, "1")] else "FAILED"))
PY
# The race's finish and the rewards page, from the same run.
grep -E "^fe: (load|push|FEManager state 9|SinglePlayer|rewards page)|^script: race script: (finished in|race-day|post-race)" \
  "$work/out.log" | sed -n '/^script: race script: finished in/,$p'
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/out.log" "$work/shots" <<'PY'
import os, re, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
# From the go on, some 600 race frames leave the heap's pools and the
# small-block allocator's carved bytes as they were, every frame. A section
# streaming in or out takes and gives memory as the player's car reaches it,
# not per frame: where the field drives decides when, so the frame it
# streams on and the next neither break a run nor count.
text = open(sys.argv[1]).read()
go = text.find("script: race script: go\n")
frames, last = [], 0
for m in re.finditer(r"race frame (\d+): heap (\d+) allocations, \d+ small blocks free, (\d+) carved", text):
    streamed = "scenery section " in text[last:m.start()] or "props: section " in text[last:m.start()]
    if streamed and frames: frames[-1][2] = True
    frames.append([m.start() > go >= 0, (m.group(2), m.group(3)), streamed])
    last = m.start()
longest = run = 0
for a, b in zip(frames, frames[1:]):
    if not b[0] or a[2] or b[2]: continue
    run = run + 1 if a[1] == b[1] else 0
    longest = max(longest, run)
print("heap: %d race frames in a row allocate nothing" % longest)
print("heap: " + ("600 race frames allocate nothing" if longest >= 600 else "FAILED"))
def shot(frame):
    width, height, channels, rows = read_png(os.path.join(sys.argv[2], "frame_%06d.png" % frame))
    sx, sy = width / 640.0, height / 480.0
    return lambda x, y: tuple(rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3])
near = lambda c, want, tol: all(abs(a - b) <= tol for a, b in zip(c, want))
# Across the first lap's end the HUD stays: the race information's quad and the position's.
lap = [(f, shot(f)) for f in range(6675, 6826, 25)]
held = [(f, s(50, 160), s(510, 112)) for f, s in lap]
print("probe: HUD across the lap's end %s" % held)
print("probe: " + ("the HUD stays up across the lap's end" if all(
    near(i, (0x18, 0x30, 0xA0), 12) and near(p, (0x20, 0x78, 0x60), 12) for f, i, p in held) else "FAILED"))
# The first lap's time flasher, its second line ("LAP TIME 1:12,03") white
# across the panel's middle, not up yet under the crew prompt (8560), then
# drawn (8580-8620): it is up for some 50 frames only, so the shots come
# every 5 frames.
def flasher(s):
    xs = [x for y in range(232, 248) for x in range(240, 400) if min(s(x, y)) >= 215]
    return (min(xs), max(xs)) if len(xs) > 50 else None
lapTime = [(f, flasher(shot(f))) for f in (8560, 8580, 8600, 8620)]
print("probe: lap-time flasher %s" % lapTime)
print("probe: " + ("the first lap's time is flashed" if lapTime[0][1] is None and all(
    e and e[0] < 260 and e[1] > 380 for f, e in lapTime[1:]) else "FAILED"))
# The rewards page in its race-day layout (its quad's upper left, clear of
# its text), then after the accept the main menu's four rows, the first
# highlighted, over the garage scene.
rewards, menu = shot(13575), shot(13700)
print("probe: rewards %s, menu rows %s" % (rewards(200, 160), [menu(270, 130 + 36 * n) for n in range(4)]))
lit, dim = (230, 140, 30), (70, 70, 80)
print("probe: " + ("the rewards page shows the race-day layout" if near(rewards(200, 160), (0x20, 0x80, 0xFF), 12) else "FAILED"))
print("probe: " + ("the main menu is drawn again after the rewards page" if all(
    near(menu(270, 130 + 36 * n), w, 8) for n, w in enumerate([lit, dim, dim, dim])) else "FAILED"))
PY
