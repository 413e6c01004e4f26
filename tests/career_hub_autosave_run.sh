#!/usr/bin/env bash
# The race day on a first boot with the memory card on, on the sample disc:
# one pad script (career_hub_autosave.pad) makes the profile and the career,
# goes from the map to the sample hub, races its grip event under the player
# car's AI and comes back to the race day. The runs are deterministic, so
# the same script stopped earlier gives each step's files:
#  1. stopped at the main menu: the first boot's career C01, the reference;
#  2. stopped at the hub menu: the hub root has autosaved the career on its
#     entry from the map, so C01 is no longer the first boot's;
#  3. run on through the race: the race is won, so the race day comes back
#     to its celebration and its won basket's cards before any save (the root
#     does not autosave on the way back); one card picked, the hub menu shows
#     the event raced and scored, and its quit has the root autosave the
#     career, with the race day kept, apart from both earlier ones;
#  4. a boot on that save continues the career (CONTINUE.pad) with the
#     picked card's cash: the saved hub becomes current, its world loads on
#     the hub's own track and its race day opens.
# Usage: career_hub_autosave_run.sh KERBLINE WORKDIR DISC PAD CONTINUE.pad
set -u
kerbline=$1
work=$2/career_hub_autosave
disc=$3
pad=$4
continue_pad=$5
rm -rf "$work"
fail() {
  echo "FAILED: $*"
  exit 1
}
# run NAME FRAMES: a run on its own empty save directory, its log kept.
run() {
  mkdir -p "$work/$1"
  "$kerbline" --no-display --disc "$disc" --save "$work/$1" --pad-script "$pad" --trace-fe --set SkipCareerIntro=1 \
    --set AIControlPlayerCar=1 --frames "$2" >"$work/$1.log" 2>&1 || fail "the run to $1 ended with $?:
$(tail -n 20 "$work/$1.log")"
  grep -q "PANIC\|refused" "$work/$1.log" && fail "the run to $1:
$(grep -m3 "PANIC\|refused" "$work/$1.log")"
}
# in_order LOG LINE...: the log holds lines matching each extended regex LINE
# (whole lines), in that order.
in_order() {
  awk -v want="$(printf '%s\n' "${@:2}")" 'BEGIN { n = split(want, w, "\n"); i = 1 }
    i <= n && $0 ~ ("^" w[i] "$") { ++i } END { exit !(i > n) }' "$1"
}
# saved DIR: the title's three files there, none of them empty.
saved() {
  for f in PAB C01 banner.bin; do
    [ -s "$1/nand/$f" ] || fail "no saved $f in $1/nand: $(ls "$1/nand" 2>&1)"
  done
}

# ---- 1: the first boot's career ------------------------------------------------------
run menu 2550
grep -q '^fe: main menu: profile loaded 1, career loaded 1, profile "AB", assist level 2, ' "$work/menu.log" ||
  fail "the first boot did not reach the main menu with its profile and career:
$(grep '^fe: ' "$work/menu.log" | tail -n 12)"
saved "$work/menu"
echo "run 1: the first boot saved the profile and the career"

# ---- 2: the hub root's autosave on entry from the map ----------------------------------
run hub 3160
# The root's autosave state, then the memory-card entry flow, before the hub menu.
in_order "$work/hub.log" 'fe: FESDHubRootStateManager state 1' 'fe: WiiMemcardStateManager state 2' \
  'fe: WiiFEMemcardAutoSaveStateManager state 0' 'fe: FESDHubRootStateManager state 0' 'fe: FEHubStateManager state 1' \
  || fail "the hub root did not autosave on its way to the hub menu:
$(grep '^fe: ' "$work/hub.log" | tail -n 16)"
saved "$work/hub"
cmp -s "$work/hub/nand/C01" "$work/menu/nand/C01" && fail "the hub's autosave left the career as the first boot saved it"
cmp -s "$work/hub/nand/PAB" "$work/menu/nand/PAB" || fail "the hub's autosave changed the profile"
echo "run 2: the hub root autosaved the career on its entry from the map"

# ---- 3: the race and back ----------------------------------------------------------------
run race 12245
in_order "$work/race.log" 'fe: hub event 0: not raced, score 0, ranking 0' 'script: hub script: event 0 starts' \
  'script: race script: finished in .*' 'script: hub script: the race day is won' 'script: hub script: back to the hub' \
  'fe: FESDHubRootStateManager state 0' 'fe: push FESdominate.fng 17' \
  'fe: marker choice: basket 1, card [1-5]: .*; cash [0-9]+ to [0-9]+, .*' \
  'fe: hub event 0: raced, score [1-9][0-9]*, ranking [1-6]' 'fe: FEHubStateManager state 1' \
  'fe: FESDHubRootStateManager state 2' 'fe: WiiMemcardStateManager state 2' 'fe: WiiFEMemcardAutoSaveStateManager state 0' \
  'game: quit to the front end at entry point 3' 'fe: main menu: profile loaded 1, career loaded 1, .*' \
  || fail "the race day did not come back won to its cards, its event raced and scored, and quit through the root's autosave:
$(grep '^fe: \|^script: \|^game: ' "$work/race.log" | tail -n 24)"
# The cards come before any save: no root autosave between the race and the pick.
sed -n '/^script: hub script: back to the hub$/,/^fe: marker choice: /p' "$work/race.log" |
  grep -q '^fe: FESDHubRootStateManager state 1$' && fail "the root autosaved before the won basket's cards were chosen"
saved "$work/race"
cmp -s "$work/race/nand/C01" "$work/menu/nand/C01" && fail "after the race the career is still the first boot's"
# The quit's save is the raced event's career, not the one saved on the way in.
cmp -s "$work/race/nand/C01" "$work/hub/nand/C01" && fail "after the race the career is still the one saved on the hub's entry"
picked_cash=$(grep -m1 '^fe: marker choice: basket 1' "$work/race.log" | sed 's/.*; cash [0-9]* to \([0-9]*\),.*/\1/')
echo "run 3: $(grep -m1 '^fe: hub event 0: raced' "$work/race.log" | sed 's/^fe: //'); the quit autosaved the career"

# ---- 4: the saved career continued in its hub ---------------------------------------
# A resumed hub is current before anything in the front end has looked at its
# events: its track's region must still be read, not taken as 0.
cp -r "$work/race" "$work/resume"
"$kerbline" --no-display --disc "$disc" --save "$work/resume" --pad-script "$continue_pad" --trace-fe --frames 2600 \
  >"$work/resume.log" 2>&1 || fail "the continued career's run ended with $?:
$(grep -m3 "PANIC" "$work/resume.log")
$(tail -n 8 "$work/resume.log")"
in_order "$work/resume.log" "fe: main menu: profile loaded 1, career loaded 1, .*, cash $picked_cash" 'game flow: LoadingRegion' 'road network of track L6R: .*' 'script: hub script: the race day opens' \
  'fe: FESDHubRootStateManager state 0' 'fe: FEHubStateManager state 1' \
  || fail "the continued career did not open its hub's race day:
$(grep '^game flow: \|^gameplay: \|^PANIC' "$work/resume.log" | tail -n 12)"
echo "run 4: the saved career continued with the picked card's cash $picked_cash into its hub's race day on track L6R"
echo "career hub autosave run: passed"
