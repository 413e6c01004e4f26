#!/usr/bin/env bash
# Vinyls on the sample disc, from a first boot with the memory card on
# (vinyl.pad): the car lot's car opens the customisation; visuals, vinyls:
# without layers the vinyl choice opens on the stripe; its colour chooser
# gives it the hue bar's red at full saturation and brightness; the
# placement moves it a step and commits the layer; the blueprint is checked
# out and leaving the garage saves the career. The pictures show the stripe
# white on the car while it is chosen and red once coloured, over the body's
# own paint, which stays round it. A second boot on that save
# (vinyl_again.pad) builds the sold car in the blueprint garage with its red
# stripe on the paint, which the cars before it do not wear.
# Usage: vinyl_run.sh KERBLINE WORKDIR DISC PAD AGAIN.pad
set -u
kerbline=$1
work=$2/vinyl_run
disc=$3
pad=$4
again_pad=$5
rm -rf "$work"
mkdir -p "$work/save"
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
# The stripe's name hash; its first colour area at the rendering values of
# the grid's first swatch (full saturation and brightness); placed one step
# up from where the choice fitted it.
stripe='fe: garage car: vinyl layer 0 faedb281, area 0 hue [0-9a-f]+ at saturation 255 brightness 255, placed at 0 -154'
# Drawn only for the pictures read (4160 and 4600), each from three frames
# before it: the rest runs as it would undrawn.
"$kerbline" --headless --draw-frames 4157-4160,4597-4600 --disc "$disc" --save "$work/save" --pad-script "$pad" --trace-fe \
  --set SkipCareerIntro=1 --set StartingCash=25000 --frames 5560 --screenshot-every 10 "$work/shots" \
  >"$work/run.log" 2>&1 || fail "the vinyl run ended with $?:
$(tail -n 20 "$work/run.log")"
grep -q "PANIC" "$work/run.log" && fail "the vinyl run: $(grep -m3 PANIC "$work/run.log")"
in_order "$work/run.log" 'fe: FECustomizeStateManager state 35' 'fe: push FEVinylSelect.fng 56' \
  'fe: garage car: vinyl layer 0 faedb281, area 0 hue 00000000 at saturation 0 brightness 0, placed at 0 -153' \
  'fe: push FEPaint.fng 58' \
  'fe: garage car: vinyl layer 0 faedb281, area 0 hue [0-9a-f]+ at saturation 255 brightness 255, placed at 0 -153' \
  'fe: push FeVinylModify.fng 60' "$stripe" 'fe: push FEVinylsLayerList.fng 55' 'fe: FECustomizeStateManager state 19' \
  'fe: customise: checkout, cash [0-9]+ to [0-9]+' 'fe: push FECarsBlueprints.fng 1' "$stripe" \
  'fe: FECustomizeStateManager state 74' 'fe: WiiFEMemcardAutoSaveStateManager state 0' \
  || fail "the stripe was not chosen, coloured, placed, committed, checked out and saved:
$(grep '^fe: ' "$work/run.log" | tail -n 40)"
echo "vinyl run: the stripe was chosen, coloured red, placed and committed as the first layer"
echo "vinyl run: the blueprint was checked out with it and the career saved"

# The same for the second boot's pictures (2040, then every 20th from 2200 to 2400).
again_drawn=2037-2040
for f in $(seq 2200 20 2400); do again_drawn+=,$((f - 3))-$f; done
"$kerbline" --headless --draw-frames "$again_drawn" --disc "$disc" --save "$work/save" --pad-script "$again_pad" --trace-fe \
  --set SkipCareerIntro=1 --frames 2400 --screenshot-every 10 "$work/again_shots" >"$work/again.log" 2>&1 \
  || fail "the second boot ended with $?:
$(tail -n 20 "$work/again.log")"
grep -q "PANIC" "$work/again.log" && fail "the second boot: $(grep -m3 PANIC "$work/again.log")"
in_order "$work/again.log" 'fe: FECustomizeStateManager state 1' 'fe: push FECarsBlueprints.fng 1' "$stripe" \
  || fail "the second boot's garage did not build the sold car with its saved stripe:
$(grep '^fe: ' "$work/again.log" | tail -n 20)"
echo "vinyl run: a second boot's garage builds the car with the same stripe"

KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work" <<'PY' || fail "the pictures do not show the stripe"
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
def points(shots, frame, test):
    width, height, channels, rows = read_png(os.path.join(sys.argv[1], shots, "frame_%06d.png" % frame))
    sx, sy = width / 640.0, height / 480.0
    # The car, above the screens' lower panel and right of their left column.
    return [(x, y) for y in range(0, 310, 2) for x in range(300, 640, 2)
            if test(rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3])]
def count(shots, frame, test):
    return len(points(shots, frame, test))
# The bar's red at full saturation and brightness on the lit body: deep, with
# hardly any green or blue (the brake lamps' red is darker, the paint bluer).
red = lambda v: v[0] > 150 and v[1] < 40 and v[2] < 60
# The stripe's own white; the head lamps' cream stays under it in blue.
white = lambda v: min(v) > 200
# The sample car's stock paint, lit or in shade (bluer than it is green,
# unlike the red; redder than it is blue): the body round the stripe.
paint = lambda v: v[0] > 90 and v[2] > v[1] + 20 and v[0] > v[2] and v[0] - v[1] > 50
def paint_by_red(shots, frame):
    reds = set(points(shots, frame, red))
    near = lambda p: any((p[0] + dx, p[1] + dy) in reds for dx in range(-8, 9, 2) for dy in range(-8, 9, 2))
    return sum(1 for p in points(shots, frame, paint) if near(p))
ok = True
# The stripe is a thin band: of the bonnet's edge and the side once the
# choice has turned the car towards the camera (4160), of the rear panel in
# the layer list after the commit (4600). The counts are of every second
# pixel and row: some 60 of the stripe in each.
chosen_white, chosen_red = count("shots", 4160, white), count("shots", 4160, red)
listed_white, listed_red = count("shots", 4600, white), count("shots", 4600, red)
print("probe: chosen, white %d red %d; committed, white %d red %d" % (chosen_white, chosen_red, listed_white, listed_red))
ok = ok and chosen_white > 30 and chosen_red == 0 and listed_red > 30 and listed_white * 2 < chosen_white
print("probe: " + ("the stripe is white when chosen and red on the body once coloured" if ok else "FAILED"))
# The stripe goes on over the body's own colour: the body keeps its paint
# round it, never black, when chosen and once committed.
chosen_paint, listed_paint, listed_by_red = count("shots", 4160, paint), count("shots", 4600, paint), paint_by_red("shots", 4600)
print("probe: body paint, chosen %d, committed %d, %d of it by the red" % (chosen_paint, listed_paint, listed_by_red))
body = chosen_paint > 1000 and listed_paint > 1000 and listed_by_red > 100
print("probe: " + ("the body keeps its paint under the stripe" if body else "FAILED"))
ok = ok and body
# The second boot: the fifth car stands bare; the sixth, the one sold, wears red.
before = count("again_shots", 2040, red)
reddest = max(range(2200, 2401, 20), key=lambda f: count("again_shots", f, red))
after, after_by_red = count("again_shots", reddest, red), paint_by_red("again_shots", reddest)
print("probe: second boot, the fifth car's red %d, the sixth car's most %d with %d paint by it" % (before, after, after_by_red))
again = before == 0 and after > 30 and after_by_red > 100
print("probe: " + ("the second boot's garage car wears the red stripe on its paint" if again else "FAILED"))
sys.exit(0 if ok and again else 1)
PY
echo "vinyl run: passed"
