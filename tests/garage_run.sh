#!/usr/bin/env bash
# The garage's customisation kept on the memory card, on the sample disc:
#  1. a first boot with the memory card on and a new career's starting cash
#     (memcard_first_boot.pad) saves the profile and the career;
#  2. a boot on that save (garage.pad) opens the garage from the career tree:
#     the tutorial, the blueprint garage, a new blueprint customised, the
#     engine list, the engine bought, checked out (the cash drops by its
#     price) and the garage left, which saves the career: its file changes;
#  3. a boot on the new save (garage_again.pad) customises that blueprint
#     again: the engine list shows the engine as installed.
# Usage: garage_run.sh KERBLINE WORKDIR DISC FIRST.pad GARAGE.pad AGAIN.pad
set -u
kerbline=$1
work=$2/garage_run
disc=$3
first_pad=$4
pad=$5
again_pad=$6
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
run() { # NAME PAD FRAMES [SETTING...]
  local name=$1 script=$2 frames=$3
  shift 3
  "$kerbline" --no-display --disc "$disc" --save "$work/card" --pad-script "$script" --trace-fe \
    --set SkipCareerIntro=1 "$@" --frames "$frames" >"$work/$name.log" 2>&1 || fail "the $name run ended with $?:
$(tail -n 20 "$work/$name.log")"
  if grep -q "PANIC" "$work/$name.log"; then fail "the $name run: $(grep -m3 PANIC "$work/$name.log")"; fi
}

# ---- 1: a saved career -----------------------------------------------------------------
run first "$first_pad" 2500 --set StartingCash=$start_cash
career=$(cd "$work/card/nand" && ls C* 2>/dev/null | head -n 1)
[ -n "$career" ] || fail "the first boot saved no career: $(ls "$work/card/nand")"
cp "$work/card/nand/$career" "$work/career.before"

# ---- 2: bought, checked out and saved --------------------------------------------------
run garage "$pad" 2860
row='fe: part list: slot 124, row 1 of 1, part ([0-9a-f]+), price ([0-9]+)'
line=$(grep -E -m1 "^$row\$" "$work/garage.log") || fail "the engine list listed no engine for sale:
$(grep '^fe: ' "$work/garage.log" | tail -n 30)"
part=$(sed -E "s/^$row\$/\1/" <<<"$line")
price=$(sed -E "s/^$row\$/\2/" <<<"$line")
in_order "$work/garage.log" 'fe: FEHubMapStateManager state 9' 'fe: movie Tutorial03_Customization' \
  'fe: FECustomizeStateManager state 1' 'fe: push FECarsBlueprints.fng 1' 'fe: push FECustomizationMenu.fng 13' \
  'fe: FECustomizeStateManager state 28' 'fe: push FECustomizePart_LIST.fng 36' "fe: part list: slot 124, row 1 of 1, part $part, price $price" \
  "fe: customise: carted part $part, price $price" 'fe: FECustomizeStateManager state 19' \
  "fe: customise: checkout, cash $start_cash to $((start_cash - price))" 'fe: FECustomizeStateManager state 1' \
  'fe: FECustomizeStateManager state 74' 'fe: WiiFEMemcardAutoSaveStateManager state 0' 'fe: FEHubMapStateManager state 1' \
  || fail "the garage did not buy the engine, check out and save on leaving:
$(grep '^fe: ' "$work/garage.log" | tail -n 40)"
cmp -s "$work/career.before" "$work/card/nand/$career" && fail "leaving the garage left the career's save unchanged"
echo "run 2: the engine $part bought for $price, the cash $start_cash to $((start_cash - price)); the career's save changed"

# ---- 3: the saved engine ---------------------------------------------------------------
run again "$again_pad" 2100
in_order "$work/again.log" \
  "fe: main menu: profile loaded 1, career loaded 1, profile \"AB\", assist level 2, cash $((start_cash - price))" \
  'fe: FECustomizeStateManager state 2' 'fe: push FECustomizationMenu.fng 13' 'fe: push FECustomizePart_LIST.fng 36' \
  "fe: part list: slot 124, row 1 of 1, part $part, text 4BB5B97D" \
  || fail "the saved career does not show the engine installed:
$(grep '^fe: ' "$work/again.log" | tail -n 20)"
echo "run 3: the saved blueprint lists engine $part as installed"
echo "garage run: passed"
