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
# The walk goes on through the race, the AI driving it to its finish, which
# opens the race-day rewards page (the trace reads the page's objects), whose
# accept (frame 13600) quits to the front end: the main menu is pushed again
# over the garage car, which draws from the race's freed memory no more. The
# walk's capture, its saves with it, replays in step. Drawing the whole walk
# costs many minutes, so only the stretches the probes read are drawn, each
# from 50 frames before its first picture; the rest runs as it does undrawn.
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
"$kerbline" --headless --draw-frames 250-500,2500-2550,3050-3100,3550-3600 --disc "$disc" --save "$work/save" \
  --set AIControlPlayerCar=1 --frames $frames --trace-fe --pad-script "$work/walk.pad" --screenshot-every 50 "$work/shots" --capture "$work/run.jlg" >"$work/out.log" 2>&1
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
PY
# The race's finish and the rewards page, from the same run.
grep -E "^fe: (load|push|FEManager state 9|SinglePlayer|rewards page)|^script: race script: (finished in|race-day|post-race)" \
  "$work/out.log" | sed -n '/^script: race script: finished in/,$p'
