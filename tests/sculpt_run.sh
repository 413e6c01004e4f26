#!/usr/bin/env bash
# Body sculpting on the sample disc, from a first boot with the memory card
# on (sculpt.pad): the car lot's car opens the customisation on its
# blueprint's menu; its stock kit, chosen in the body-kit list, opens the
# sculpt screen on the front bumper's zones; the first zone is raised a tap
# step at a time to 1.0; Accept carts the sculpted kit, the garage car is
# rebuilt with it, the blueprint is checked out and leaving the garage saves
# the career. A second boot on that save (sculpt_again.pad) builds the sold
# car in the blueprint garage with the same sculpt.
# Each boot runs again without the slider presses (the sculpt left at 0) and
# is drawn for the pictures read: the sculpt screen's car once the sliders
# have moved, the blueprint garage's car after the checkout and the second
# boot's. Beside the unsculpted car's, in each picture the car
# shows more of its paint where its front bumper reaches further out.
# Usage: sculpt_run.sh KERBLINE WORKDIR DISC PAD AGAIN.pad
set -u
kerbline=$1
work=$2/sculpt_run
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
# boot NAME SAVE PAD FRAMES DRAWN [OPTION...]: drawn only from 10 frames before
# each picture read (what the GPU side keeps from frame to frame is made
# again by then), every tenth frame kept in NAME_shots.
boot() {
  local name=$1 save=$2 script=$3 frames=$4 drawn=$5
  shift 5
  "$kerbline" --headless --draw-frames "$drawn" --screenshot-every 10 "$work/${name}_shots" --disc "$disc" \
    --save "$save" --pad-script "$script" --trace-fe --set SkipCareerIntro=1 "$@" --frames "$frames" \
    >"$work/$name.log" 2>&1 || fail "the $name boot ended with $?:
$(tail -n 20 "$work/$name.log")"
  grep -q "PANIC" "$work/$name.log" && fail "the $name boot: $(grep -m3 PANIC "$work/$name.log")"
  return 0
}
# The pictures: the sculpt screen's car after the slider presses, the
# blueprint garage's after the checkout and the second boot's, each framed by
# the turntable with its front bumper in view.
first_frames=5090-5100,6110-6120
again_frames=2840-2850
boot run "$work/save" "$pad" 6420 $first_frames --set StartingCash=25000
mkdir -p "$work/still_save"
awk '!($1 >= 4620 && $1 <= 4876)' "$pad" >"$work/still.pad" # the slider presses
boot still "$work/still_save" "$work/still.pad" 6420 $first_frames --set StartingCash=25000
in_order "$work/run.log" 'fe: FECustomizeStateManager state 43' 'fe: FECustomizeStateManager state 33' \
  'fe: push FE_Autosculpt.fng 0' 'fe: sculpt screen: slot 8, region 0 of 3, [1-9][0-9]* zones' \
  'fe: sculpt: region 0 zone 0 at 0.05' 'fe: sculpt: region 0 zone 0 at 0.50' 'fe: sculpt: region 0 zone 0 at 0.95' \
  'fe: sculpt: region 0 zone 0 at 1.00' 'fe: FECustomizeStateManager state 13' \
  'fe: garage car: front bumper zone 1 sculpted to 1.00' 'fe: FECustomizeStateManager state 19' \
  'fe: customise: checkout, cash [0-9]+ to [0-9]+' 'fe: FECustomizeStateManager state 1' 'fe: FECustomizeStateManager state 74' 'fe: WiiFEMemcardAutoSaveStateManager state 0' \
  || fail "the stock kit's front bumper was not sculpted to 1.0, carted, checked out and saved:
$(grep '^fe: ' "$work/run.log" | tail -n 30)"
echo "sculpt run: the first zone went to 1.0 a tap step at a time and the garage car wears it"
echo "sculpt run: the blueprint was checked out and the career saved"

grep -q '^fe: garage car: front bumper zone 1 sculpted' "$work/still.log" && fail "the run without the slider presses sculpted the car"
boot again "$work/save" "$again_pad" 2860 $again_frames
boot still_again "$work/still_save" "$again_pad" 2860 $again_frames
in_order "$work/again.log" 'fe: FECustomizeStateManager state 1' 'fe: push FECarsBlueprints.fng 1' \
  'fe: garage car: front bumper zone 1 sculpted to 1.00' \
  || fail "the second boot's garage did not build the sold car with its saved sculpt:
$(grep '^fe: ' "$work/again.log" | tail -n 20)"
echo "sculpt run: a second boot's garage builds the car with the same sculpt"

KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work" <<'PY' || fail "the sculpted car does not show its longer front bumper"
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
# The car's paint: red and blue well above green, which nothing else on the screen wears.
paint = lambda v: v[0] > 60 and v[2] > 60 and v[1] + 40 < v[0] and v[1] + 40 < v[2]
def painted(shots, frame):
    width, height, channels, rows = read_png(os.path.join(sys.argv[1], shots, "frame_%06d.png" % frame))
    return {(x, y) for y in range(height) for x in range(width) if paint(rows[y][x * channels:x * channels + 3])}
ok = True
for what, boot, frame in (("the sculpt screen", "run", 5100), ("the blueprint garage after the checkout", "run", 6120),
                          ("the second boot's blueprint garage", "again", 2850)):
    sculpted = painted(boot + "_shots", frame)
    still = painted(("still" if boot == "run" else "still_again") + "_shots", frame)
    changed = len(sculpted ^ still)
    print("probe: %s, frame %d: %d painted pixels, %d unsculpted, %d changed" % (what, frame, len(sculpted), len(still), changed))
    ok = ok and len(still) > 300 and changed > 200 and len(sculpted) > len(still) + 100
sys.exit(0 if ok else 1)
PY
echo "sculpt run: the sculpted car shows more of its paint at the front than the unsculpted one, live and rebuilt"
echo "sculpt run: passed"
