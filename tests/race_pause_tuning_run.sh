#!/usr/bin/env bash
# kerbline on the sample hub's grip event as a practice, the AI driving:
# its pad script (scenes/pad/pausetune.pad) pauses mid-lap, takes the pause
# menu's tuning, moves the ride height one step right (back writes it into
# the car's blueprint) and goes back to the race. The same presses without
# the step make the untuned run. The two runs' cars keep step under the
# menu and part once the race runs again; the tuned run's capture replays
# in step.
# Usage: race_pause_tuning_run.sh KERBLINE DISC WORKDIR SCRIPT
set -u
kerbline=$1
disc=$2
work=$3/race_pause_tuning
script=$4
rm -rf "$work"
mkdir -p "$work/save" "$work/save_untuned" "$work/save_replay"
# The untuned presses: the script without its one step right.
grep -v -E "^3300 0 buttons=RIGHT$" "$script" >"$work/untuned.pad"
run() {
    "$kerbline" --no-display --disc "$disc" --set IsMemcardEnabled=0 --set SkipCareerIntro=1 --set AIControlPlayerCar=1 \
        --frames 3800 --trace-fe --trace-speech "$@"
}
run --save "$work/save" --pad-script "$script" --capture "$work/run.jlg" >"$work/out.log" 2>&1
status=$?
run --save "$work/save_untuned" --pad-script "$work/untuned.pad" >"$work/untuned.log" 2>&1
echo "status=$status untuned status=$?"
grep -E "^fe: pause menu: root|^fe: push FECustomization_TUNING.fng|^fe: tuning applied|^fe: tuning written|^fe: FEManager's flow of state 6 ended" "$work/out.log"
"$kerbline" --no-display --disc "$disc" --save "$work/save_replay" --replay "$work/run.jlg" >"$work/replay.log" 2>&1
echo "replay status=$?"
a=$(grep "^frames:" "$work/out.log")
b=$(grep "^frames:" "$work/replay.log")
if [ -n "$a" ] && [ "$a" = "$b" ]; then echo "replay: in step"; else echo "replay: out of step"; fi
PYTHONDONTWRITEBYTECODE=1 python3 - "$work/out.log" "$work/untuned.log" <<'PY'
import re, sys

def sums(path):
    out = {}
    for line in open(path, errors='replace'):
        m = re.match(r'speech: frame (\d+) checksums ([0-9a-f]+) ', line)
        if m: out[int(m.group(1))] = m.group(2)
    return out

tuned, untuned = sums(sys.argv[1]), sums(sys.argv[2])
frames = sorted(set(tuned) & set(untuned))
before = [f for f in frames if f < 3300]
after = [f for f in frames if f > 3300]
first = next((f for f in frames if tuned[f] != untuned[f]), None)
print('tuning: cars in step before the step %s, first apart at frame %s, apart at the end %s' % (
    bool(before) and all(tuned[f] == untuned[f] for f in before), first,
    bool(after) and tuned[after[-1]] != untuned[after[-1]]))
PY
