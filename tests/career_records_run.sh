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
# Both runs are --headless, drawn only for the picture read of each of the
# two screens (from ten frames before it, so what the GPU side keeps from
# frame to frame is made again by then); pixel probes read that the
# statistics and the records are drawn with their rows.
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
# run NAME PAD FRAMES DRAWN: a run on the save directory, drawn in the
# frames DRAWN, its log and its pictures kept.
run() {
  "$kerbline" --headless --draw-frames "$4" --disc "$disc" --save "$work/save" --pad-script "$2" --trace-fe \
    --set SkipCareerIntro=1 --set AIControlPlayerCar=1 --frames "$3" --screenshot-every 10 "$work/$1_shots" \
    >"$work/$1.log" 2>&1 || fail "the run $1 ended with $?:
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
# shown LOG TIME: the statistics, then the records, as the tree opens them
# after the one grip race raced in TIME.
shown() {
  in_order "$1" 'fe: FEPersonalStatsStateManager state 0' "fe: statistics row: TIME RACED = $2" \
    'fe: statistics row: GRIP RACES = 1' 'fe: statistics row: DRAG EVENTS = 0' 'fe: statistics row: DRIFT EVENTS = 0' \
    'fe: statistics row: SPEED RACES = 0' 'fe: FECareerStatsStateManager state 0' \
    "fe: statistics row: BEST RACE TIME = $2" 'fe: event records: .*, CIRCUIT, Harbour loop, clockwise'
}
# drawn SHOTS STATS RECORDS: the pictures of the frames STATS and RECORDS show
# the statistics' eleven rows and the records' two, each on its backing with
# its label and its value; the records' third row, with no record, has no
# backing.
drawn() {
  KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$@" <<'PY'
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
def shot(frame):
    width, height, channels, rows = read_png(os.path.join(sys.argv[1], "frame_%06d.png" % int(frame)))
    sx, sy = width / 640.0, height / 480.0
    return lambda x, y: tuple(rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3])
lit = lambda c: sum(c) > 450
# Row n's centre, from the first at 157, 20.6 apart; its backing against the
# screen's background left of the list; text in its label and value columns.
def row(p, n):
    y = 157 + 20.6 * (n - 1)
    backed = any(abs(a - b) > 20 for a, b in zip(p(68, y), p(40, y)))
    label = any(lit(p(x, y + d)) for d in range(-5, 6) for x in range(74, 160))
    value = any(lit(p(x, y + d)) for d in range(-5, 6) for x in range(318, 385))
    return backed and label and value, backed
stats, records = shot(sys.argv[2]), shot(sys.argv[3])
bad = [("statistics", n) for n in (1, 4, 11) if not row(stats, n)[0]]
bad += [("records", n) for n in (1, 2) if not row(records, n)[0]]
bad += [("records, backed", 3)] if row(records, 3)[1] else []
print("probe: rows not drawn as they should be: %s" % bad if bad else "probe: the statistics and the records are drawn with their rows")
sys.exit(1 if bad else 0)
PY
}

# ---- 1: the race, its race day retired, the statistics and the records ------------------
run first "$records_pad" 12857 12430-12440,12830-12840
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
drawn "$work/first_shots" 12440 12840 || fail "run 1's screens were not drawn with their rows"
# The records' speeds carry the speedometer's unit, not the missing-text mark.
grep -Eq '^fe: statistics row: BEST TRAP SPEED = 0 (KM/H|MPH)$' "$work/first.log" || fail "the speed trap's record has no speed unit:
$(grep '^fe: statistics row: BEST [A-Z]* SPEED' "$work/first.log")"
[ -s "$work/save/nand/C01" ] || fail "no saved career: $(ls "$work/save/nand" 2>&1)"
echo "run 1: the statistics count one grip race and the records its time $time as the best on the sample track's circuit"

# ---- 2: the saved career's tree shows both again ----------------------------------------------
run again "$again_pad" 2300 1880-1890,2280-2290
in_order "$work/again.log" 'fe: main menu: profile loaded 1, career loaded 1, .*' 'fe: FEHubMapStateManager state 1' \
  || fail "the saved career did not continue to its tree:
$(grep '^fe: ' "$work/again.log" | grep -v '^fe: map:' | tail -n 12)"
shown "$work/again.log" "$time" || fail "the saved career's statistics and records did not show the race in $time:
$(grep '^fe: statistics row: \|^fe: event records: \|^fe: FE[A-Za-z]*Stats' "$work/again.log")"
drawn "$work/again_shots" 1890 2290 || fail "run 2's screens were not drawn with their rows"
echo "run 2: the saved career shows the one grip race and its time $time again"
echo "career records run: passed"
