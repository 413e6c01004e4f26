#!/usr/bin/env bash
# The free-car marker from a reward basket to the car lot, on the sample disc
# with the seed 7, the memory card on and the player's car under its AI:
#  1. a first boot (CARLOT_MARKER.pad) wins and dominates the sample hub's race
#     day in one race; the dominated basket deals a free-car card (kind 17),
#     which is picked: one free-car marker held. The race day is left and
#     saved; the tree's car lot buys the rear-drive car with cash 0: asked,
#     the marker pays and is used up, the cash stays; the car goes to the
#     customisation, which saves the purchase when it is left;
#  2. a boot on that save (AGAIN.pad) has the cash still 0 and the bought car
#     among the career's drift cars.
# Usage: carlot_marker_run.sh KERBLINE WORKDIR DISC CARLOT_MARKER.pad AGAIN.pad
set -u
kerbline=$1
work=$2/carlot_marker_run
disc=$3
pad=$4
again_pad=$5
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
# run NAME PAD FRAMES [OPTION...]: undrawn, on the one memory card.
run() {
  local name=$1 script=$2 frames=$3
  shift 3
  "$kerbline" --no-display --disc "$disc" --save "$work/card" --pad-script "$script" --trace-fe \
    --set SkipCareerIntro=1 "$@" --frames "$frames" >"$work/$name.log" 2>&1 || fail "the $name run ended with $?:
$(tail -n 20 "$work/$name.log")"
  grep -q "PANIC\|refused" "$work/$name.log" && fail "the $name run: $(grep -m3 "PANIC\|refused" "$work/$name.log")"
  return 0
}

# ---- 1: the card picked, the marker spent ----------------------------------------------
run marker "$pad" 13160 --set AIControlPlayerCar=1 --seed 7
in_order "$work/marker.log" 'script: hub script: the race day is dominated' \
  'fe: marker deal: basket 2, kind:value by card ([0-9]+:[0-9]+ )*17:0( [0-9]+:[0-9]+)*; revealed card [1-5]' \
  'fe: marker choice: basket 2, card [1-5]: kind 17, value 0, basket cash 0; cash 0 to 0, markers of the kind 0 to 1' \
  'fe: FESDHubRootStateManager state 3' 'fe: WiiFEMemcardAutoSaveStateManager state 0' \
  'game: quit to the front end at entry point 25' \
  'fe: car lot: car 1 of 3, drive-train filter 3, drive train 1, price 20000, unlocked: "Arden Coupe"' \
  'fe: FECarLotStateManager state 4' 'fe: push FE_ModeSelect.fng 1' \
  'fe: car lot: bought car [0-9a-f]+, drive train 1, race mode 1, paid with a free-car marker; cash 0 to 0, free-car markers 1 to 0' \
  'fe: FECarLotStateManager state 6' 'fe: push FECarsBlueprints.fng 2' 'fe: FECustomizeStateManager state 74' \
  'fe: WiiFEMemcardAutoSaveStateManager state 0' 'fe: FEHubMapStateManager state 1' \
  || fail "the dominated basket's free-car card did not buy the car lot's car with the cash left as it was:
$(grep '^fe: \(marker\|car lot\|FECarLot\|FECustomize\)' "$work/marker.log" | tail -n 30)"
car=$(grep -m1 '^fe: car lot: bought car ' "$work/marker.log" | sed 's/^fe: car lot: bought car \([0-9a-f]*\),.*/\1/')
echo "run 1: the dominated basket's free-car card picked; the car lot's car $car bought with it, the cash 0 as it was"

# ---- 2: the saved career ---------------------------------------------------------------
run again "$again_pad" 1500
in_order "$work/again.log" 'fe: main menu: profile loaded 1, career loaded 1, .*, cash 0' \
  "fe: main menu: career cars: grip( [0-9a-f]+)* drift( [0-9a-f]+)* $car( [0-9a-f]+)* drag( [0-9a-f]+)* speed( [0-9a-f]+)*" \
  || fail "the saved career does not hold the car bought with the marker, or its cash moved:
$(grep '^fe: main menu' "$work/again.log")"
echo "run 2: the saved career keeps car $car among its drift cars and the cash 0"
echo "car lot marker run: passed"
