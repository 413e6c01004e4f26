#!/usr/bin/env bash
# kerbline --headless from the boot to the main menu and on, by its pad script
# (scenes/pad/milestone_race.pad), to a quick race and back: the memory card
# off and the player's car under its AI. The main menu's race-day row opens
# the race-day map, whose ready-made race day (a freestyle day, not a career one)
# is chosen with one player and its cars; its world loads behind its loading
# screen. The event's launch plays the movie its race's script names for the
# intro in the race's movies flow, then the intro with its flashers, and the
# race counts in; the pause menu's restart starts it over behind its loading
# screen and it counts in again; the finish opens the results, accepted back
# to the race day; its retire leaves for the front end on the race-day map,
# whose back brings the main menu. The trace gives the order, the shots each
# screen (the flashers read off the intro's picture), the WAV the movie's
# tone (440 Hz, heard nowhere else in the race), and the capture replays in
# step.
# Drawn only for the pictures read, each from three frames before it: what the
# GPU side keeps from frame to frame is made again by then; the rest runs as
# it would undrawn.
# Usage: milestone_race_run.sh KERBLINE DISC WORKDIR SCRIPT
set -u
kerbline=$1
disc=$2
work=$3/milestone_race
script=$4
rm -rf "$work"
mkdir -p "$work/save"
"$kerbline" --headless --draw-frames 867-870,1477-1480,2017-2020,2187-2190,2237-2240,2917-2920,3007-3010,3027-3030,11697-11700,12517-12520 \
  --disc "$disc" --save "$work/save" --set IsMemcardEnabled=0 --set SkipCareerIntro=1 --set AIControlPlayerCar=1 \
  --frames 12540 --trace-fe --pad-script "$script" --screenshot-every 10 "$work/shots" \
  --audio-out "$work/run.wav" --capture "$work/run.jlg" >"$work/out.log" 2>&1
status=$?
grep -E "^fe: push (FeMainMenu|FERaceDayHubMap|Car_Select|FePauseMain|FeEventMatchup)|^script: race script: event [0-9_]+ started|^fe: movie |^fe: FEManager's flow of state (6|9|14) ended|^game flow: (UnloadingFrontEnd|LoadingRegion|FinishedGameLoading)|^loading screen: |^cinematic: Intro03 went|^race status: the (race starts over|restart's loading screen|restarted race counts in)|^script: race script: (countdown|go|finished in)|^hud: (GO|[0-9])$|^fe: NIS flashers: |^game: quit|^career: hub |^script: hub script: (event [0-9] starts|back to the hub)" "$work/out.log"
echo "status=$status"
mkdir -p "$work/save_replay"
"$kerbline" --no-display --disc "$disc" --save "$work/save_replay" --replay "$work/run.jlg" >"$work/replay.log" 2>&1
echo "replay status=$?"
a=$(grep "^frames:" "$work/out.log")
b=$(grep "^frames:" "$work/replay.log")
if [ -n "$a" ] && [ "$a" = "$b" ]; then echo "replay: in step"; else echo "replay: out of step"; fi
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/shots" "$work/run.wav" <<'PY'
import array, math, os, sys, wave
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png

def shot(frame):
    width, height, channels, rows = read_png(os.path.join(sys.argv[1], "frame_%06d.png" % frame))
    sx, sy = width / 640.0, height / 480.0
    return lambda x, y: tuple(rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3])

near = lambda c, want, tol=16: all(abs(a - b) <= tol for a, b in zip(c, want))
black = (0, 0, 0)
lit, dim = (230, 140, 30), (70, 70, 80)

def probe(name, frame, points, says):
    s = shot(frame)
    seen = [s(x, y) for x, y, _ in points]
    ok = all(near(c, want) for c, (_, _, want) in zip(seen, points))
    print("probe: %s %s" % (name, seen))
    print("probe: " + (says if ok else "FAILED: " + says))

# The menu's rows (centres at x 270, y 130 + 36 n), the first highlighted.
menu = [(270, 130 + 36 * n, lit if n == 0 else dim) for n in range(4)]
probe("menu", 870, menu, "the main menu shows four rows, the first highlighted")
# The hub's world loads behind the tips screen: its frame round the pictures.
probe("loading", 1480, [(40, 240, (8, 10, 18)), (150, 180, (96, 0, 96)), (10, 10, black)],
      "the tips screen covers the region's load")
# The movie's five bars (grey, red, green, blue, yellow) pillar-boxed on the
# race; this build's language shows no subtitles, so no box lies over the
# bars' lower part where a line would stand.
bars = [(190, 240, (180, 178, 180)), (255, 240, (237, 13, 13)), (320, 240, (13, 235, 13)),
        (384, 240, (15, 13, 239)), (448, 240, (234, 232, 10)), (80, 240, black),
        (170, 372, (180, 178, 180)), (320, 372, (13, 235, 13))]
probe("movie", 2020, bars, "the race's movie plays before its intro, without subtitles")
# The intro between its letterbox bands, the race's day-lit scene behind.
s = shot(2190)
bands, scene = [s(320, 30), s(320, 450)], s(320, 240)
print("probe: intro %s %s" % (bands, scene))
print("probe: " + ("the intro plays letterboxed" if all(near(c, black, 4) for c in bands) and sum(scene) > 300
                   else "FAILED: the intro plays letterboxed"))
# The intro's flashers over its scene: the racer's name and the time to beat,
# near-white ink on the darker road, the road between the letters as it is.
s = shot(2240)
ink = [s(x, y) for x, y in ((297, 291), (299, 291), (266, 328), (270, 328), (275, 331), (294, 336))]
paper = [s(x, y) for x, y in ((262, 334), (271, 334), (281, 334))]
print("probe: flashers %s %s" % (ink, paper))
print("probe: " + ("the intro shows its flashers" if all(min(c) >= 220 and max(c) - min(c) <= 12 for c in ink) and
                   all(max(c) <= 190 for c in paper) else "FAILED: the intro shows its flashers"))
probe("pause", 2920, [(200, 70, (110, 50, 30)), (270, 138, lit), (270, 172, dim)],
      "the pause menu shows its title and rows, the first highlighted")
probe("restart", 3010, [(320, 220, (40, 60, 120)), (320, 296, (35, 136, 197))],
      "the restart question has its yes highlighted")
probe("counts again", 3030, [(320, 140, (222, 120, 18))], "the restarted race counts in on its grid")
# The results: the player's row (its place in the trace's ranking, rows 24
# apart from 100) highlighted, the rows round it plain.
place = 0
with open(os.path.join(os.path.dirname(sys.argv[1]), "out.log")) as log:
    for line in log:
        if line.startswith("results: ") and ". Player, " in line:
            place = int(line.split()[1].rstrip("."))
row = 100 + 24 * (place - 1)
probe("results", 11700, [(320, row, (48, 94, 206))] +
      [(320, y, (40, 48, 70)) for y in (row - 24, row + 24) if 100 <= y <= 220],
      "the results show the field with the player's row (place %d) highlighted" % place)
probe("menu again", 12520, menu, "the main menu is back")

# The movie's tone (440 Hz) in the left channel, one video field 640 samples.
w = wave.open(sys.argv[2])
samples = array.array('h')
samples.frombytes(w.readframes(w.getnframes()))
left = samples[0::2]

def tone(first, last, freq=440.0, rate=32000):
    s = left[first * 640:last * 640]
    k = 2 * math.cos(2 * math.pi * freq / rate)
    s1 = s2 = 0.0
    for x in s:
        s1, s2 = x + k * s1 - s2, s1
    return math.sqrt(max(s1 * s1 + s2 * s2 - k * s1 * s2, 0.0)) / len(s) * 2

before, during, after = tone(1900, 1958), tone(1970, 2100), tone(2120, 2250)
print("heard: 440 Hz before %.0f, under the movie %.0f, in the intro %.0f" % (before, during, after))
print("heard: " + ("the movie's tone only under the movie" if during > 4000 and before < 100 and after < 100
                   else "FAILED"))
PY
