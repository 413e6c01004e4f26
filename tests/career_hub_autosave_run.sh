#!/usr/bin/env bash
# The race day on a first boot with the memory card on, on the sample disc:
# one pad script (career_hub_autosave.pad) makes the profile and the career,
# goes from the map to the sample hub, races its grip event under the player
# car's AI and comes back to the race day. The runs are deterministic, so
# the same script stopped earlier gives each step's files:
#  1. stopped at the main menu: the first boot's career C01, the reference;
#  2. stopped at the hub menu: the hub root has autosaved the career on its
#     entry from the map, so C01 is no longer the first boot's;
#  3. run on through the race: the race day comes back with the event raced
#     and scored, and the root's autosave on the way back leaves the career
#     apart from both earlier ones;
#  4. a boot on that save continues the career (CONTINUE.pad): the saved hub
#     becomes current, its world loads on the hub's own track and its race
#     day opens.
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
  awk -v want="$(printf '%s\n' "${@:2}")" 'BEGIN { n = split(want, w, "\n") - 1; i = 1 }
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
run race 11160
in_order "$work/race.log" 'fe: hub event 0: not raced, score 0, ranking 0' 'script: hub script: event 0 starts' \
  'script: race script: finished in .*' 'script: hub script: back to the hub' \
  'fe: hub event 0: raced, score [1-9][0-9]*, ranking [1-6]' 'fe: FEHubStateManager state 1' \
  || fail "the race day did not come back with its first event raced and scored:
$(grep '^fe: \|^script: ' "$work/race.log" | tail -n 16)"
saved "$work/race"
cmp -s "$work/race/nand/C01" "$work/menu/nand/C01" && fail "after the race the career is still the first boot's"
# Back from the race with no markers to choose, the root saves again: the raced
# event's career, not the one saved on the way in.
cmp -s "$work/race/nand/C01" "$work/hub/nand/C01" && fail "after the race the career is still the one saved on the hub's entry"
echo "run 3: $(grep -m1 '^fe: hub event 0: raced' "$work/race.log" | sed 's/^fe: //'); the career autosaved"

# ---- 4: the saved career continued in its hub ---------------------------------------
# A resumed hub is current before anything in the front end has looked at its
# events: its track's region must still be read, not taken as 0.
cp -r "$work/race" "$work/resume"
"$kerbline" --no-display --disc "$disc" --save "$work/resume" --pad-script "$continue_pad" --trace-fe --frames 2600 \
  >"$work/resume.log" 2>&1 || fail "the continued career's run ended with $?:
$(grep -m3 "PANIC" "$work/resume.log")
$(tail -n 8 "$work/resume.log")"
in_order "$work/resume.log" 'game flow: LoadingRegion' 'road network of track L6R: .*' 'script: hub script: the race day opens' \
  'fe: FESDHubRootStateManager state 0' 'fe: FEHubStateManager state 1' \
  || fail "the continued career did not open its hub's race day:
$(grep '^game flow: \|^gameplay: \|^PANIC' "$work/resume.log" | tail -n 12)"
echo "run 4: the saved career continued into its hub's race day on track L6R"
echo "career hub autosave run: passed"
