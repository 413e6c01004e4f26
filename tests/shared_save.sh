#!/usr/bin/env bash
# A run nothing shows and nothing ends: once loaded it says, once, how to see
# it (pictures need --headless: --no-display refuses them) and how to stop; a
# second run on its save directory is refused with a message naming it and
# the holder, before it touches a file there; Ctrl-C
# ends the first with a summary that has its seed and a state checksum. No
# line of these runs starts with "error:".
# Usage: shared_save.sh KERBLINE WORKDIR
set -u
kerbline=$1
work=$2/shared_save
rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "FAIL: $*"
  for f in "$work"/*.log; do echo "--- $f"; cat "$f"; done
  exit 1
}
"$kerbline" --no-display --save "$work/save" >"$work/first.log" 2>&1 &
pid=$!
for _ in $(seq 1 600); do
  grep -q "Ctrl-C" "$work/first.log" 2>/dev/null && break
  sleep 0.1
done
grep -q "Ctrl-C" "$work/first.log" || { kill -TERM "$pid"; fail "no word of how to stop"; }

"$kerbline" --no-display --save "$work/save" --frames 5 --capture run.jlg >"$work/second.log" 2>&1
status=$?
kill -INT "$pid"
wait "$pid"
first=$?
[ "$status" -eq 2 ] || fail "the second run on the save directory ended with $status"
grep -q "^kerbline: save: $work/save is in use by another run (process $pid)" "$work/second.log" ||
  fail "the refusal does not name the directory and its holder"
[ ! -e "$work/save/run.jlg" ] || fail "the refused run wrote its capture"

[ "$first" -eq 0 ] || fail "the first run ended with $first"
[ "$(grep -c 'Ctrl-C' "$work/first.log")" -eq 1 ] || fail "the hint is not said exactly once"
grep -q -- "--headless --screenshot-every N DIR writes pictures of the" "$work/first.log" ||
  fail "the hint does not say how to see the run"
summary=$(grep '^frames: ' "$work/first.log")
[[ $summary =~ virtual-clock\ time:\ .*\ seed:\ 0x12345678\;\ state:\ 0x[0-9a-f]{8}$ ]] ||
  fail "summary: $summary"
[[ $summary != *"state: 0x00000000" ]] || fail "no state checksum after Ctrl-C: $summary"

# Freed, the directory takes the next run; --seed N is the seed the summary prints.
"$kerbline" --no-display --save "$work/save" --frames 5 --seed 42 >"$work/third.log" 2>&1 ||
  fail "the run after the first ended with $?"
grep -q "seed: 0x0000002a; state: 0x" "$work/third.log" || fail "--seed 42 is not the seed printed"
! grep -q "Ctrl-C" "$work/third.log" || fail "a run with --frames was told how to stop"
! grep -h '^error:' "$work"/*.log || fail "a line starts with error:"
echo "shared save: ok"
