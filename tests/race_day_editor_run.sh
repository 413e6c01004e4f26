#!/usr/bin/env bash
# A race day made in the editor, kept on the memory card, on the sample disc:
#  1. memcard_first_boot.pad on an empty save directory: the profile and the
#     career are made and saved;
#  2. raceday_editor.pad: the race-day map's first custom slot opens the
#     editor on slot 0; two events of the sample track's grip race and one of
#     its two-heat drift race (6dddb35b and 2f85b6e4, their keys) are defined
#     and the race day saved: the save directory's career file changes;
#  3. raceday_editor_again.pad: the slot is the saved race day (the map asks
#     what to do with it); racing it leaves for its world, whose hub holds the
#     three events and opens its race day's menu.
# Usage: race_day_editor_run.sh KERBLINE WORKDIR DISC FIRST.pad EDITOR.pad AGAIN.pad
set -u
kerbline=$1
work=$2/race_day_editor
disc=$3
first_pad=$4
editor_pad=$5
again_pad=$6
rm -rf "$work"
mkdir -p "$work/save"
fail() {
  echo "FAILED: $*"
  exit 1
}
# run NAME PAD FRAMES: a headless run on the save directory, its log kept.
run() {
  "$kerbline" --headless --draw-frames 1-2 --disc "$disc" --save "$work/save" --pad-script "$2" --trace-fe \
    --frames "$3" >"$work/$1.log" 2>&1 || fail "the run $1 ended with $?:
$(tail -n 20 "$work/$1.log")"
  grep -q "PANIC\|refused" "$work/$1.log" && fail "the run $1:
$(grep -m3 "PANIC\|refused" "$work/$1.log")"
}
# in_order LOG LINE...: the log holds lines matching each extended regex LINE
# (whole lines), in that order. The command substitution drops the list's
# last newline, so the split gives the lines and nothing after them.
in_order() {
  awk -v want="$(printf '%s\n' "${@:2}")" 'BEGIN { n = split(want, w, "\n"); i = 1 }
    i <= n && $0 ~ ("^" w[i] "$") { ++i } END { exit !(i > n) }' "$1"
}
run first "$first_pad" 2800
cp "$work/save/nand/C01" "$work/career_before" 2>/dev/null || fail "the first boot saved no career"
run editor "$editor_pad" 3200
in_order "$work/editor.log" 'fe: FEHubMapStateManager state 26' 'fe: FEHubMapStateManager state 18' \
  'fe: FERaceDayManageStateManager state 2' 'fe: FERaceDayManageStateManager state 4' \
  'fe: FERaceDayEventManageStateManager state 2' 'fe: FERaceDayEventManageStateManager state 14' \
  'fe: race day made in slot 0: 3 event\(s\), races 6dddb35b 6dddb35b 2f85b6e4' 'fe: FERaceDayEventManageStateManager state 11' \
  'fe: FEHubMapStateManager state 0' || fail "run 2 did not make and save the race day:
$(grep 'RaceDay\|race day\|HubMap' "$work/editor.log" | tail -n 20)"
cmp -s "$work/career_before" "$work/save/nand/C01" && fail "run 2 left the career file as it was"
echo "run 2: the editor saved slot 0 with three events"
run again "$again_pad" 5000
in_order "$work/again.log" 'fe: FEHubMapStateManager state 0' 'fe: FEHubMapStateManager state 29' \
  'fe: FEHubMapStateManager state 22' 'fe: FEHubMapStateManager state 11' 'script: hub script: the race day opens' \
  'fe: FEHubStateManager state 1' 'career: hub ctm0, career hub 0, 3 events: 1_1_1 1_1_1 1_11_1, .*' \
  || fail "run 3 did not race the saved race day to its hub:
$(grep 'HubMap\|FEHub\|hub script\|career: hub' "$work/again.log" | tail -n 20)"
echo "run 3: the saved slot 0 is raced and its hub opens with the three events"
echo "race-day editor run: passed"
