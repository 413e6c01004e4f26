#!/usr/bin/env bash
# Body sculpting on the sample disc, from a first boot with the memory card
# on (sculpt.pad): the car lot's car opens the customisation on its
# blueprint's menu; its stock kit, chosen in the body-kit list, opens the
# sculpt screen on the front bumper's zones; the first zone is raised a tap step at a time to 1.0; Accept carts
# the sculpted kit, the garage car is rebuilt with it, the blueprint is
# checked out and leaving the garage saves the career. A second boot on that
# save (sculpt_again.pad) builds the sold car in the blueprint garage with
# the same sculpt.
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
"$kerbline" --no-display --disc "$disc" --save "$work/save" --pad-script "$pad" --trace-fe --set SkipCareerIntro=1 \
  --set StartingCash=25000 --frames 5560 >"$work/run.log" 2>&1 || fail "the sculpt run ended with $?:
$(tail -n 20 "$work/run.log")"
grep -q "PANIC" "$work/run.log" && fail "the sculpt run: $(grep -m3 PANIC "$work/run.log")"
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

"$kerbline" --no-display --disc "$disc" --save "$work/save" --pad-script "$again_pad" --trace-fe --set SkipCareerIntro=1 \
  --frames 2150 >"$work/again.log" 2>&1 || fail "the second boot ended with $?:
$(tail -n 20 "$work/again.log")"
grep -q "PANIC" "$work/again.log" && fail "the second boot: $(grep -m3 PANIC "$work/again.log")"
in_order "$work/again.log" 'fe: FECustomizeStateManager state 1' 'fe: push FECarsBlueprints.fng 1' \
  'fe: garage car: front bumper zone 1 sculpted to 1.00' \
  || fail "the second boot's garage did not build the sold car with its saved sculpt:
$(grep '^fe: ' "$work/again.log" | tail -n 20)"
echo "sculpt run: a second boot's garage builds the car with the same sculpt"
echo "sculpt run: passed"
