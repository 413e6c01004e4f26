#!/usr/bin/env bash
# kerbline --headless on the sample disc with the seed 7, the memory card on
# and the player's car under its AI: rewards.pad wins the sample hub's grip
# race, which wins and dominates the race day at once. Back in the race day:
#  1. the won and then the dominated celebration (music 3, then 4), the won
#     basket's cards and a pick, the dominated basket's cards with the won
#     pick face up at its own card and a second pick, then the dominated
#     dialog (state 39) and the hub menu; each pick raises the cash or the
#     markers of its kind by what it shows, and the basket's cash with it;
#  2. the same run again, stopped after the second deal, deals both baskets
#     card for card as the first did.
# Usage: career_rewards_run.sh KERBLINE DISC WORKDIR PADSCRIPT
set -u
kerbline=$1
disc=$2
work=$3/career_rewards
pad=$4
rm -rf "$work"
fail() {
  echo "FAILED: $*"
  exit 1
}
# run NAME FRAMES: a run on its own empty save directory, its log kept. Only
# the won celebration is drawn: the rest runs as it would drawn.
run() {
  mkdir -p "$work/$1"
  "$kerbline" --headless --draw-frames 10490-10550 --disc "$disc" --save "$work/$1" --pad-script "$pad" \
    --set SkipCareerIntro=1 --set AIControlPlayerCar=1 --seed 7 --frames "$2" --trace-fe >"$work/$1.log" 2>&1 ||
    fail "the run $1 ended with $?:
$(tail -n 20 "$work/$1.log")"
  grep -q "PANIC\|refused" "$work/$1.log" && fail "the run $1:
$(grep -m3 "PANIC\|refused" "$work/$1.log")"
}
# in_order LOG LINE...: the log holds lines matching each extended regex LINE
# (whole lines), in that order.
in_order() {
  awk -v want="$(printf '%s\n' "${@:2}")" 'BEGIN { n = split(want, w, "\n"); i = 1 }
    i <= n && $0 ~ ("^" w[i] "$") { ++i } END { exit !(i > n) }' "$1"
}

# ---- 1: won and dominated in one race ---------------------------------------------------
run first 10910
in_order "$work/first.log" 'script: hub script: the race day is won' 'script: hub script: the race day is dominated' \
  'script: hub script: back to the hub' 'fe: celebration: won, music 3' 'fe: celebration: dominated, music 4' \
  'fe: marker deal: basket 1, .*' 'fe: marker choice: basket 1, .*' \
  'fe: marker deal: basket 2, .*' 'fe: marker choice: basket 2, .*' \
  'fe: FEHubStateManager state 39' 'fe: FEHubStateManager state 1' \
  || fail "the won and dominated race day did not celebrate twice, deal both baskets and ask to stay:
$(grep '^fe: \|^script: hub' "$work/first.log" | tail -n 30)"
echo "run 1: won and dominated in one race: the won and the dominated celebrations, two marker screens and dialog 39"

# Each pick pays what it shows: a cash card its value and the basket's cash,
# a performance-part card (kind 18, the sample car's engine) the basket's cash
# and its part on the car, counted as no marker, another card one marker of
# its kind and the basket's cash.
grep '^fe: marker choice: ' "$work/first.log" | awk '
  { match($0, /kind [0-9]+, value [0-9]+, basket cash [0-9]+; cash [0-9]+ to [0-9]+, markers of the kind [0-9]+ to [0-9]+/)
    split(substr($0, RSTART, RLENGTH), f, /[^0-9]+/)
    kind = f[2]; value = f[3]; basket = f[4]; cash0 = f[5]; cash1 = f[6]; held0 = f[7]; held1 = f[8]
    wantCash = cash0 + basket + (kind == 12 ? value : 0); wantHeld = held0 + (kind == 12 || kind == 18 ? 0 : 1)
    if (cash1 != wantCash || held1 != wantHeld || (kind != 18 && cash1 == cash0 && held1 == held0)) {
      print "FAILED: the pick did not pay what it shows: " $0; bad = 1 }
    sub(/^fe: marker choice: /, ""); print "run 1: " $0 }
  END { exit bad }' || fail "the two picks"

# The won pick stands face up at its own card on the dominated screen, and the
# second pick is another card.
won=$(grep -m1 '^fe: marker choice: basket 1, ' "$work/first.log" | sed 's/.*card \([1-5]\): kind \([0-9]*\), value \([0-9]*\),.*/\1 \2:\3/')
deal2=$(grep -m1 '^fe: marker deal: basket 2, ' "$work/first.log")
pick2=$(grep -m1 '^fe: marker choice: basket 2, ' "$work/first.log" | sed 's/.*card \([1-5]\):.*/\1/')
set -- $won
[ "${deal2##*; revealed }" = "card $1" ] || fail "the dominated deal does not show the won pick's card $1: $deal2"
cards=${deal2#*by card }
cards=${cards%%;*}
[ "$(echo "$cards" | cut -d' ' -f"$1")" = "$2" ] || fail "the dominated deal's card $1 is not the won pick $2: $deal2"
[ "$pick2" != "$1" ] || fail "the won pick's card was picked again on the dominated screen"
echo "run 1: the won pick stayed face up at card $1 of the dominated deal"

# ---- 2: the same seed deals the same cards ------------------------------------------------
run again 10710
cmp -s <(grep '^fe: marker deal: ' "$work/first.log") <(grep '^fe: marker deal: ' "$work/again.log") ||
  fail "the second run on the seed dealt other cards:
$(grep '^fe: marker deal: ' "$work/first.log" "$work/again.log")"
echo "run 2: the same seed dealt both baskets the same cards"
echo "rewards run: passed"
