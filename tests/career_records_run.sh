#!/usr/bin/env bash
# The career's records of its grip race, kept on the memory card, on the
# sample disc:
#  1. records.pad on an empty save directory, the memory card on: the first
#     boot makes the profile and the career, races the sample hub's grip
#     race under the player car's AI and wins the race day, retires it to
#     the career map (which autosaves), then from the tree opens the general
#     statistics and the event records. The statistics count that one race
#     and its time, and the records, on the sample track's layout and the
#     circuit races, show the same race time as its best;
#  2. records_again.pad, a boot on the same directory: the saved career
#     continued to its tree shows both again, unchanged.
# Usage: career_records_run.sh KERBLINE WORKDIR DISC RECORDS.pad AGAIN.pad
set -u
kerbline=$1
work=$2/career_records
disc=$3
records_pad=$4
again_pad=$5
rm -rf "$work"
mkdir -p "$work/save"
fail() {
  echo "FAILED: $*"
  exit 1
}
# run NAME PAD FRAMES: a run on the save directory, its log kept.
run() {
  "$kerbline" --no-display --disc "$disc" --save "$work/save" --pad-script "$2" --trace-fe --set SkipCareerIntro=1 \
    --set AIControlPlayerCar=1 --frames "$3" >"$work/$1.log" 2>&1 || fail "the run $1 ended with $?:
$(tail -n 20 "$work/$1.log")"
  grep -q "PANIC\|refused" "$work/$1.log" && fail "the run $1:
$(grep -m3 "PANIC\|refused" "$work/$1.log")"
}
# in_order LOG LINE...: the log holds lines matching each extended regex LINE
# (whole lines), in that order.
in_order() {
  awk -v want="$(printf '%s\n' "${@:2}")" 'BEGIN { n = split(want, w, "\n") - 1; i = 1 }
    i <= n && $0 ~ ("^" w[i] "$") { ++i } END { exit !(i > n) }' "$1"
}
# shown LOG TIME: the statistics, then the records, as the tree opens them
# after the one grip race raced in TIME.
shown() {
  in_order "$1" 'fe: FEPersonalStatsStateManager state 0' "fe: statistics row: TIME RACED = $2" \
    'fe: statistics row: GRIP RACES = 1' 'fe: statistics row: DRAG EVENTS = 0' 'fe: statistics row: DRIFT EVENTS = 0' \
    'fe: statistics row: SPEED RACES = 0' 'fe: FECareerStatsStateManager state 0' \
    "fe: statistics row: BEST RACE TIME = $2" 'fe: event records: .*, CIRCUIT, Harbour loop, clockwise'
}

# ---- 1: the race, its race day retired, the statistics and the records ------------------
run first "$records_pad" 12700
in_order "$work/first.log" 'script: race script: finished in .*' 'script: hub script: the race day is won' \
  'fe: FESDHubRootStateManager state 3' 'game: quit to the front end at entry point 25' 'fe: FEHubMapStateManager state 39' \
  'fe: FEHubMapStateManager state 1' \
  || fail "the race day was not won and retired to the career map and its tree:
$(grep '^fe: \|^script: \|^game: ' "$work/first.log" | grep -v '^fe: map:' | tail -n 24)"
# The player's time as the race's results list it.
time=$(grep -m1 '^fe: matchup row [1-6]: [1-6]\. | Player | ' "$work/first.log" | sed 's/.* | //')
[ -n "$time" ] || fail "no race time of the player's in the results"
shown "$work/first.log" "$time" || fail "the statistics and the records did not show the race in $time:
$(grep '^fe: statistics row: \|^fe: event records: \|^fe: FE[A-Za-z]*Stats' "$work/first.log")"
[ -s "$work/save/nand/C01" ] || fail "no saved career: $(ls "$work/save/nand" 2>&1)"
echo "run 1: the statistics count one grip race and the records its time $time as the best on the sample track's circuit"

# ---- 2: the saved career's tree shows both again ----------------------------------------------
run again "$again_pad" 2300
in_order "$work/again.log" 'fe: main menu: profile loaded 1, career loaded 1, .*' 'fe: FEHubMapStateManager state 1' \
  || fail "the saved career did not continue to its tree:
$(grep '^fe: ' "$work/again.log" | grep -v '^fe: map:' | tail -n 12)"
shown "$work/again.log" "$time" || fail "the saved career's statistics and records did not show the race in $time:
$(grep '^fe: statistics row: \|^fe: event records: \|^fe: FE[A-Za-z]*Stats' "$work/again.log")"
echo "run 2: the saved career shows the one grip race and its time $time again"
echo "career records run: passed"
