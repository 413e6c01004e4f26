#!/usr/bin/env bash
# Sculpting one of the sample car's listed parts, its hood or its roof
# scoop, on the sample disc, from a first boot with the memory card on
# (PAD): the car lot's car opens the customisation on its blueprint's menu;
# the part, chosen in its list, opens the sculpt screen on its zones; the
# third zone, which lifts the hood's point or the scoop's mouth, is raised a
# tap step at a time to 1.0; Accept carts the sculpted part, the garage car
# is rebuilt with it, the blueprint is checked out and leaving the garage
# saves the career.
# The boot runs again without the slider presses (the part fitted, its
# sculpt left at 0) and both are drawn for the pictures read: the sculpt
# screen's car once the slider has moved and the blueprint garage's after
# the checkout. Beside the unsculpted car's, in each the car shows more of
# its paint where the lifted part stands up before the windscreen or over
# the roof.
# Usage: part_sculpt_run.sh KERBLINE WORKDIR DISC PAD hood|roofscoop
set -u
kerbline=$1
disc=$3
pad=$4
# The part's list state, slot, sculpt-screen state and name in the trace,
# and the prices its list's rows show: the hood plain then in carbon, the
# first roof scoop plain only, the second plain then in carbon.
case $5 in
hood) list_state=44 slot=79 screen_state=4 name=hood prices="700 700" ;;
roofscoop) list_state=46 slot=84 screen_state=5 name="roof scoop" prices="450 800 800" ;;
*) echo "FAILED: no part $5"; exit 1 ;;
esac
work=$2/$5_sculpt_run
rm -rf "$work"
mkdir -p "$work/save" "$work/still_save"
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
# boot NAME SAVE PAD: drawn only from three frames before each picture read
# (what the GPU side keeps from frame to frame is made again by then), every
# tenth frame kept in NAME_shots.
boot() {
  local name=$1 save=$2 script=$3
  "$kerbline" --headless --draw-frames 5137-5140,6137-6140 --screenshot-every 10 "$work/${name}_shots" \
    --disc "$disc" --save "$save" --pad-script "$script" --trace-fe --set SkipCareerIntro=1 \
    --set StartingCash=25000 --frames 6460 >"$work/$name.log" 2>&1 || fail "the $name boot ended with $?:
$(tail -n 20 "$work/$name.log")"
  grep -q "PANIC" "$work/$name.log" && fail "the $name boot: $(grep -m3 PANIC "$work/$name.log")"
  return 0
}
boot run "$work/save" "$pad"
awk '!($1 >= 4660 && $1 <= 4916)' "$pad" >"$work/still.pad" # the slider presses
boot still "$work/still_save" "$work/still.pad"
in_order "$work/run.log" "fe: FECustomizeStateManager state $list_state" 'fe: FECustomizeStateManager state 33' \
  "fe: push FE_Autosculpt.fng $screen_state" "fe: sculpt screen: slot $slot, region 0 of 0, 10 zones" \
  'fe: sculpt: region 0 zone 2 at 0.05' 'fe: sculpt: region 0 zone 2 at 0.50' 'fe: sculpt: region 0 zone 2 at 1.00' \
  'fe: FECustomizeStateManager state 13' "fe: garage car: $name zone 3 sculpted to 1.00" \
  'fe: FECustomizeStateManager state 19' 'fe: customise: checkout, cash [0-9]+ to [0-9]+' \
  'fe: FECustomizeStateManager state 74' 'fe: WiiFEMemcardAutoSaveStateManager state 0' \
  || fail "the $name was not sculpted to 1.0, carted, checked out and saved:
$(grep '^fe: ' "$work/run.log" | tail -n 30)"
# The list: a row per price, in order, each row its own part (a carbon copy is a part of its own).
total=$(echo $prices | wc -w) n=0 rows=()
for price in $prices; do
  n=$((n + 1))
  rows+=("fe: part list: slot $slot, row $n of $total, part [0-9a-f]+, price $price")
done
parts=$(grep "^fe: part list: slot $slot, " "$work/run.log" | awk '{ print $11 }' | sort -u | wc -l)
{ in_order "$work/run.log" "${rows[@]}" && [ "$parts" -eq "$total" ]; } || fail "the $name list does not offer $prices, each row its own part:
$(grep "^fe: part list: slot $slot, " "$work/run.log")"
echo "$5 sculpt run: the $name list offers rows at $prices, each its own part"
echo "$5 sculpt run: the $name's third zone went to 1.0 a tap step at a time and the garage car wears it"
grep -q "^fe: garage car: $name zone [0-9]* sculpted" "$work/still.log" && fail "the run without the slider presses sculpted the $name"
grep -q "^fe: sculpt screen: slot $slot," "$work/still.log" || fail "the run without the slider presses did not open the $name's sculpt screen"

KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work" <<'PY' || fail "the sculpted $name does not show on the car"
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
# The car's paint: red and blue well above green, which nothing else on the screen wears.
paint = lambda v: v[0] > 60 and v[2] > 60 and v[1] + 40 < v[0] and v[1] + 40 < v[2]
def painted(shots, frame):
    width, height, channels, rows = read_png(os.path.join(sys.argv[1], shots, "frame_%06d.png" % frame))
    return {(x, y) for y in range(height) for x in range(width) if paint(rows[y][x * channels:x * channels + 3])}
ok = True
for what, frame in (("the sculpt screen", 5140), ("the blueprint garage after the checkout", 6140)):
    sculpted, still = painted("run_shots", frame), painted("still_shots", frame)
    changed = len(sculpted ^ still)
    print("probe: %s, frame %d: %d painted pixels, %d unsculpted, %d changed" % (what, frame, len(sculpted), len(still), changed))
    ok = ok and len(still) > 300 and changed > 200 and len(sculpted) > len(still) + 100
sys.exit(0 if ok else 1)
PY
echo "$5 sculpt run: the sculpted $name shows more of the car's paint than the unsculpted one, live and rebuilt"
echo "$5 sculpt run: passed"
