#!/usr/bin/env bash
# The car lot's purchase kept on the memory card, on the sample disc:
#  1. a first boot with the memory card on and a new career's starting cash
#     (carlot.pad): the tree's car lot buys the rear-drive car with cash for
#     drift and hands it to the customisation, which opens on it with its
#     blueprint menu and, the car bought, saves the career when it is left;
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
"$kerbline" --no-display --disc "$disc" --save "$work/bought" --pad-script "$pad" --trace-fe --set SkipCareerIntro=1 \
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
