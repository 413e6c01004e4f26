#!/usr/bin/env bash
# The pause menu's tuning kept on the memory card, on the sample disc:
#  1. pausetune_card.pad on an empty save directory, the memory card on: the
#     first boot makes the profile and the career, takes the sample hub's
#     grip event as a practice, tunes the ride height one step right from
#     the pause menu, leaves the practice for the main menu and continues the
#     career back into the hub, whose root autosaves it;
#  2. pausetune_card_again.pad, a boot on the same directory: the saved
#     career's same practice races the car as its blueprint is saved, and its
#     pause menu's tuning, opened again, reads the step from the blueprint,
#     shows it, and back writes it again unchanged.
# The same first run without its one step right makes the untuned save, the
# second run on it the control: its blueprint reads 0, and its car, raced
# untuned, parts from the tuned save's car before the pause.
# Usage: race_pause_tuning_saved_run.sh KERBLINE DISC WORKDIR FIRST.pad AGAIN.pad
set -u
kerbline=$1
disc=$2
work=$3/race_pause_tuning_saved
first_pad=$4
again_pad=$5
rm -rf "$work"
mkdir -p "$work/tuned" "$work/untuned"
fail() {
  echo "FAILED: $*"
  exit 1
}
# The untuned presses: the first script without its one step right.
grep -v -E "^4960 0 buttons=RIGHT$" "$first_pad" >"$work/untuned.pad"
# run NAME SAVE PAD FRAMES: a run on the save directory SAVE, its log kept.
run() {
  "$kerbline" --no-display --disc "$disc" --save "$work/$2" --pad-script "$3" --trace-fe --trace-speech \
    --set SkipCareerIntro=1 --set AIControlPlayerCar=1 --frames "$4" >"$work/$1.log" 2>&1 || fail "the run $1 ended with $?:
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

# ---- 1: the step, the leave and the hub's autosave -------------------------------------
run first tuned "$first_pad" 5800
run first_untuned untuned "$work/untuned.pad" 5800
in_order "$work/first.log" 'fe: main menu: profile loaded 1, career loaded 1, .*' 'fe: push FECustomization_TUNING.fng 0' \
  'fe: tuning written into blueprint 0: ride height slider 0.10' "fe: FEManager's flow of state 6 ended with 2.*" \
  'game: quit to the front end at entry point 3' 'fe: FESDHubRootStateManager state 1' \
  'fe: WiiFEMemcardAutoSaveStateManager state 0' 'fe: FEHubStateManager state 1' \
  || fail "the step was not written, or the practice not left and the career not autosaved in the hub:
$(grep '^fe: \|^game: ' "$work/first.log" | grep -v '^fe: map:' | tail -n 24)"
in_order "$work/first_untuned.log" 'fe: tuning written into blueprint 0: ride height slider 0.00' \
  'fe: WiiFEMemcardAutoSaveStateManager state 0' 'fe: FEHubStateManager state 1' \
  || fail "the untuned run did not write 0 and autosave:
$(grep '^fe: \|^game: ' "$work/first_untuned.log" | grep -v '^fe: map:' | tail -n 24)"
[ -s "$work/tuned/nand/C01" ] || fail "no saved career: $(ls "$work/tuned/nand" 2>&1)"
echo "run 1: the step written into blueprint 0 and the career autosaved on the hub's entry"

# ---- 2: the saved career's same practice ---------------------------------------------------
run again tuned "$again_pad" 3500
run again_untuned untuned "$again_pad" 3500
for log in again again_untuned; do
  in_order "$work/$log.log" 'fe: main menu: profile loaded 1, career loaded 1, .*' 'fe: FEHubStateManager state 1' \
    'script: race script: go' 'fe: push FECustomization_TUNING.fng 0' 'fe: tuning written into blueprint 0: .*' \
    "fe: FEManager's flow of state 6 ended with 0.*" || fail "the run $log did not reach the tuning and race on:
$(grep '^fe: \|^script: ' "$work/$log.log" | grep -v '^fe: map:' | tail -n 16)"
done
echo "run 2: $(grep -m1 '^fe: tuning read from blueprint' "$work/again.log" | sed 's/^fe: //')"
echo "run 2 untuned: $(grep -m1 '^fe: tuning read from blueprint' "$work/again_untuned.log" | sed 's/^fe: //')"
echo "run 2 back: $(grep -m1 '^fe: tuning written into blueprint' "$work/again.log" | sed 's/^fe: //')"
# The two boots' cars from the race's start to the pause: the same presses,
# the saves differing only in the step.
PYTHONDONTWRITEBYTECODE=1 python3 - "$work/again.log" "$work/again_untuned.log" <<'PY'
import re, sys

def race(path):
    out, going = {}, False
    for line in open(path, errors='replace'):
        if line.startswith('script: race script: go'): going = True
        if line.startswith('fe: push FECustomization_TUNING.fng'): break
        m = re.match(r'speech: frame (\d+) checksums ([0-9a-f]+) ', line)
        if m and going: out[int(m.group(1))] = m.group(2)
    return out

tuned, untuned = race(sys.argv[1]), race(sys.argv[2])
frames = sorted(set(tuned) & set(untuned))
first = next((f for f in frames if tuned[f] != untuned[f]), None)
print('run 2 race: %d frames of both cars before the pause, apart from the control %s' % (
    len(frames), 'from the first' if frames and first == frames[0] else 'at frame %s' % first))
PY
