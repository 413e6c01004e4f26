#!/usr/bin/env bash
# The career and its garage on one memory card, on the sample disc, from an
# empty save directory with a new career's starting cash:
#  1. a first boot (MILESTONE.pad) makes the profile and the career, goes from
#     the map to the sample hub, races its grip event under the player car's
#     AI and comes back to the race day: a won card pays its cash and the
#     hub menu shows the event raced and scored; retiring from the won race
#     day saves the career and quits, and the career goes on at the map,
#     which unlocks the next hub; back on the career tree the garage (the
#     sample map has no garage hub of its own) plays its tutorial movie (its
#     bars drawn, its tone heard), buys the engine its list sells, paints
#     the body in the second hue, kept and carted, checks out and saves on
#     leaving;
#  2. a boot on that save (AGAIN.pad), drawn for one picture, has the cash as
#     started, less the price, plus the card's cash; its blueprint garage
#     shows the garage car in the new colour, and the garage lists the engine
#     as installed;
#  3. a boot on that save (MAP.pad) continues the career on its tree, no hub
#     current, and its map shows the hub the race day's win unlocked.
# Usage: career_garage_milestone_run.sh KERBLINE WORKDIR DISC MILESTONE.pad AGAIN.pad MAP.pad
set -u
kerbline=$1
work=$2/career_garage_milestone
disc=$3
pad=$4
again_pad=$5
map_pad=$6
start_cash=25000
rm -rf "$work"
mkdir -p "$work/card"
fail() {
  echo "FAILED: $*"
  exit 1
}
# in_order LOG LINE...: the log holds lines matching each extended regex LINE
# (whole lines), in that order.
in_order() {
  awk -v want="$(printf '%s\n' "${@:2}")" 'BEGIN { n = split(want, w, "\n"); i = 1 }
    i <= n && $0 ~ ("^" w[i] "$") { ++i } END { exit !(i > n) }' "$1"
}
# run NAME PAD FRAMES [OPTION...]: undrawn unless $display says otherwise.
display=--no-display
run() {
  local name=$1 script=$2 frames=$3
  shift 3
  "$kerbline" $display --disc "$disc" --save "$work/card" --pad-script "$script" --trace-fe \
    --set SkipCareerIntro=1 "$@" --frames "$frames" >"$work/$name.log" 2>&1 || fail "the $name run ended with $?:
$(tail -n 20 "$work/$name.log")"
  grep -q "PANIC\|refused" "$work/$name.log" && fail "the $name run: $(grep -m3 "PANIC\|refused" "$work/$name.log")"
  return 0
}

# ---- 1: the race day, then the garage --------------------------------------------------
# Drawn only from three frames before the movie's picture read, with the sound.
display=--headless
run career "$pad" 14095 --set AIControlPlayerCar=1 --set StartingCash=$start_cash \
  --draw-frames 12457-12460 --screenshot-every 10 "$work/movie_shots" --audio-out "$work/career.wav"
display=--no-display
# Before the race the map offers the sample hub alone on its tier.
in_order "$work/career.log" 'fe: map: tier 3: 02 \(not selectable\) 01' \
  || fail "the first map did not offer the sample hub alone:
$(grep '^fe: map' "$work/career.log" | head -n 8)"
card='fe: marker choice: basket 1, card [1-5]: .*; cash ([0-9]+) to ([0-9]+), .*'
line=$(grep -E -m1 "^$card\$" "$work/career.log") || fail "no won card was picked:
$(grep '^fe: \|^script: ' "$work/career.log" | tail -n 30)"
[ "$(sed -E "s/^$card\$/\1/" <<<"$line")" = $start_cash ] || fail "the card was picked with the cash not as started: $line"
winnings=$(($(sed -E "s/^$card\$/\2/" <<<"$line") - start_cash))
row='fe: part list: slot 124, row 1 of 1, part ([0-9a-f]+), price ([0-9]+)'
line=$(grep -E -m1 "^$row\$" "$work/career.log") || fail "the engine list listed no engine for sale:
$(grep '^fe: ' "$work/career.log" | tail -n 30)"
part=$(sed -E "s/^$row\$/\1/" <<<"$line")
price=$(sed -E "s/^$row\$/\2/" <<<"$line")
in_order "$work/career.log" 'fe: hub event 0: not raced, score 0, ranking 0' 'script: hub script: event 0 starts' \
  'script: race script: finished in .*' 'script: hub script: the race day is won' 'script: hub script: back to the hub' \
  'fe: celebration: won, .*' 'fe: marker choice: basket 1, .*' 'fe: hub event 0: raced, score [1-9][0-9]*, ranking [1-6]' \
  'fe: FEHubStateManager state 1' 'fe: FEHubStateManager state 33' 'fe: FESDHubRootStateManager state 3' \
  'fe: WiiFEMemcardAutoSaveStateManager state 0' 'game: quit to the front end at entry point 25' \
  'fe: push FEHubMap.fng 0' 'fe: map: tier 3: 02 01' 'fe: FEHubMapStateManager state 2' 'fe: WiiFEMemcardAutoSaveStateManager state 0' \
  'fe: FEHubMapStateManager state 1' 'fe: FEHubMapStateManager state 9' 'fe: movie Tutorial03_Customization' \
  'fe: push FECarsBlueprints.fng 1' 'fe: push FECustomizationMenu.fng 13' 'fe: push FECustomizePart_LIST.fng 36' \
  "fe: customise: carted part $part, price $price" 'fe: FECustomizeStateManager state 35' \
  'fe: FECustomizeStateManager state 68' 'fe: push FEPaint.fng 0' 'fe: paint: kept hue 1 of 5, saturation 0, brightness 0' \
  'fe: paint: carted 1 colour\(s\)' \
  "fe: customise: checkout, cash $((start_cash + winnings)) to $((start_cash + winnings - price))" \
  'fe: FECustomizeStateManager state 74' 'fe: WiiFEMemcardAutoSaveStateManager state 0' 'fe: FEHubMapStateManager state 1' \
  || fail "the race day was not won, left and saved, or the garage did not buy the engine and save:
$(grep '^fe: \|^script: \|^game: ' "$work/career.log" | tail -n 60)"
# The tutorial movie on screen: the sample movie's five bars (grey, red,
# green, blue, yellow) pillar-boxed, its 440 Hz tone heard under it alone
# (one video field is 640 samples of the left channel).
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/movie_shots/frame_012460.png" "$work/career.wav" <<'PY' \
  || fail "the garage's tutorial movie was not seen and heard"
import array, math, os, sys, wave
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
width, height, channels, rows = read_png(sys.argv[1])
at = lambda x, y: tuple(rows[y * height // 480][x * width // 640 * channels:x * width // 640 * channels + 3])
near = lambda c, want, tol=16: all(abs(a - b) <= tol for a, b in zip(c, want))
bars = [(190, (180, 178, 180)), (255, (237, 13, 13)), (320, (13, 235, 13)), (384, (15, 13, 239)), (448, (234, 232, 10)),
        (80, (0, 0, 0))]
seen = [at(x, 240) for x, _ in bars]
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
before, during, after = tone(12233, 12393), tone(12413, 12543), tone(12573, 12733)
print("probe: movie bars %s; 440 Hz before %.0f, under the movie %.0f, after %.0f" % (seen, before, during, after))
sys.exit(0 if all(near(c, want) for c, (_, want) in zip(seen, bars)) and during > 1000 and before < 100 and after < 100
         else 1)
PY
echo "run 1: the grip event raced, $(grep -m1 '^fe: hub event 0: raced' "$work/career.log" | sed 's/^fe: hub //'), the card's $winnings won, the race day left and saved; the tutorial movie seen and heard; the engine $part bought for $price, the body painted in the second hue, kept and carted, and saved"

# ---- 2: the saved cash and engine --------------------------------------------------------
cp -r "$work/card" "$work/card.career"
# Drawn only from three frames before the picture read, the blueprint garage's.
display=--headless
run again "$again_pad" 2100 --draw-frames 1847-1850 --screenshot-every 10 "$work/shots"
display=--no-display
in_order "$work/again.log" \
  "fe: main menu: profile loaded 1, career loaded 1, profile \"AB\", assist level 2, cash $((start_cash - price + winnings))" \
  'fe: FECustomizeStateManager state 2' 'fe: push FECustomizationMenu.fng 13' 'fe: push FECustomizePart_LIST.fng 36' \
  "fe: part list: slot 124, row 1 of 1, part $part, text 4BB5B97D" \
  || fail "the saved career does not have the cash less the price plus the winnings, or the engine installed:
$(grep '^fe: ' "$work/again.log" | tail -n 20)"
# The garage car, at the blueprint garage's top right, in the green it was
# painted (green well above red and blue, which no other paint of the car
# wears), none of it left in the paint a new ride wears (red and blue well
# above green).
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/shots/frame_001850.png" <<'PY' || fail "the blueprint garage does not show the garage car in its new colour"
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
width, height, channels, rows = read_png(sys.argv[1])
green = lambda v: v[1] > 60 and v[0] + 40 < v[1] and v[2] + 40 < v[1]
old = lambda v: v[0] > 60 and v[2] > 60 and v[1] + 40 < v[0] and v[1] + 40 < v[2]
car = [rows[y][x * channels:x * channels + 3] for y in range(height) for x in range(width)
       if x * 640 // width >= 360 and y * 480 // height <= 260]
painted, left = sum(1 for v in car if green(v)), sum(1 for v in car if old(v))
print("probe: %d pixels of the car in the new colour, %d in the old" % (painted, left))
sys.exit(0 if painted > 300 and left == 0 else 1)
PY
echo "run 2: the saved cash is $start_cash - $price + $winnings; the garage lists engine $part as installed"

# ---- 3: the saved map --------------------------------------------------------------------
rm -rf "$work/card"
cp -r "$work/card.career" "$work/card"
run map "$map_pad" 1700
in_order "$work/map.log" 'fe: FEHubMapStateManager state 1' 'fe: push FEHubTree.fng 1' 'fe: FEHubMapStateManager state 0' \
  'fe: push FEHubMap.fng 0' 'fe: map: tier 3: 02 01' \
  || fail "the saved career's map does not show the hub the win unlocked:
$(grep '^fe: ' "$work/map.log" | tail -n 20)"
echo "run 3: the saved career's map offers the next hub beside the raced one"
echo "career garage milestone run: passed"
