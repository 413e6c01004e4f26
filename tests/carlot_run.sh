#!/usr/bin/env bash
# The car lot's purchase kept on the memory card, on the sample disc:
#  1. a first boot with the memory card on and a new career's starting cash
#     (carlot.pad): the tree's car lot buys the rear-drive car with cash for
#     drift and hands it to the customisation, which opens on it with its
#     blueprint menu and, the car bought, saves the career when it is left;
#     the pictures of the race-mode choice show its highlight on grip as it
#     opens and on drift once right has moved its current button there;
#  2. a boot on that save (carlot_again.pad) loads the saved career: its cash
#     is the starting cash less the price and the bought car is one of its
#     drift cars; the tree's customisation opens the blueprint garage, whose
#     drift filter lists the bought car beside the cash less the price.
# Usage: carlot_run.sh KERBLINE WORKDIR DISC PAD AGAIN.pad
set -u
kerbline=$1
work=$2/carlot_run
disc=$3
pad=$4
again_pad=$5
start_cash=25000
rm -rf "$work"
mkdir -p "$work/bought"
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

# ---- 1: bought and saved ---------------------------------------------------------------
# Drawn only for the race-mode choice's pictures (3190 before the press
# right, 3250 after it), each from three frames before it.
"$kerbline" --headless --draw-frames 3187-3190,3247-3250 --screenshot-every 10 "$work/shots" --disc "$disc" --save "$work/bought" \
  --pad-script "$pad" --trace-fe --set SkipCareerIntro=1 \
  --set StartingCash=$start_cash --frames 3960 >"$work/bought.log" 2>&1 || fail "the car lot run ended with $?:
$(tail -n 20 "$work/bought.log")"
grep -q "PANIC" "$work/bought.log" && fail "the car lot run: $(grep -m3 PANIC "$work/bought.log")"
in_order "$work/bought.log" 'fe: car lot: car 1 of 3, drive-train filter 3, drive train 1, price 20000, unlocked: "Arden Coupe"' \
  'fe: push FE_ModeSelect.fng 1' \
  "fe: car lot: bought car [0-9a-f]+, drive train 1, race mode 1, paid with cash; cash $start_cash to $((start_cash - 20000)), free-car markers 0 to 0" \
  'fe: FECarLotStateManager state 6' 'fe: movie Tutorial03_Customization' 'fe: FECustomizeStateManager state 2' \
  'fe: push FECarsBlueprints.fng 2' 'fe: FECustomizeStateManager state 1' 'fe: FECustomizeStateManager state 74' \
  'fe: WiiFEMemcardAutoSaveStateManager state 0' 'fe: FEHubMapStateManager state 1' \
  || fail "the car lot did not buy the rear-drive car for drift with cash and leaving the customisation save the career:
$(grep '^fe: ' "$work/bought.log" | tail -n 30)"
car=$(grep -m1 '^fe: car lot: bought car ' "$work/bought.log" | sed 's/^fe: car lot: bought car \([0-9a-f]*\),.*/\1/')
echo "run 1: the car lot bought car $car for drift with cash; the career was saved"
# The race-mode choice's highlight is drawn on its current button: grip as it
# opens, drift once right has moved it there (the purchase then takes drift).
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/shots" <<'PY' ||
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
# The four buttons' insides in the 640 x 480 picture, grip to speed; a
# highlighted button is white, the others their blue.
buttons = [("grip", 116), ("drift", 225), ("drag", 334), ("speed", 443)]
def lit(frame):
    width, height, channels, rows = read_png(os.path.join(sys.argv[1], "frame_%06d.png" % frame))
    sx, sy = width / 640.0, height / 480.0
    def white(x0):
        at = [rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3]
              for y in range(352, 377, 4) for x in range(x0, x0 + 81, 4)]
        return sum(1 for v in at if min(v) > 200) * 2 > len(at)
    return [name for name, x0 in buttons if white(x0)]
opened, moved = lit(3190), lit(3250)
print("probe: the highlight on %s as the choice opens, on %s after right" % (opened, moved))
sys.exit(0 if opened == ["grip"] and moved == ["drift"] else 1)
PY
  fail "the race-mode choice's drawn highlight does not follow its current button"
echo "run 1: the race-mode choice draws its highlight on grip, then on drift"

# ---- 2: the saved career ---------------------------------------------------------------
cp -r "$work/bought" "$work/again"
"$kerbline" --no-display --disc "$disc" --save "$work/again" --pad-script "$again_pad" --trace-fe --frames 2300 \
  >"$work/again.log" 2>&1 || fail "the second boot ended with $?:
$(tail -n 20 "$work/again.log")"
in_order "$work/again.log" \
  "fe: main menu: profile loaded 1, career loaded 1, profile \"AB\", assist level 2, cash $((start_cash - 20000))" \
  "fe: main menu: career cars: grip( [0-9a-f]+)* drift( [0-9a-f]+)* $car( [0-9a-f]+)* drag( [0-9a-f]+)* speed( [0-9a-f]+)*" \
  'fe: push FECarsBlueprints.fng 1' "fe: blueprint garage: grip cars( [0-9a-f]+)*; cash $((start_cash - 20000))" \
  "fe: blueprint garage: drift cars( [0-9a-f]+)* $car( [0-9a-f]+)*; cash $((start_cash - 20000))" \
  || fail "the saved career does not hold the bought drift car and the cash less its price:
$(grep '^fe: ' "$work/again.log" | tail -n 12)"
grep -E "^fe: blueprint garage: grip cars.* $car( |;)" "$work/again.log" &&
  fail "the blueprint garage's grip filter lists the car bought for drift"
echo "run 2: the saved career has cash $((start_cash - 20000)) and car $car among its drift cars, in the blueprint garage's drift filter too"
echo "car lot run: passed"
