#!/usr/bin/env bash
# The power goes off in the middle of a save, on the sample disc:
#  1. a first boot on an empty save directory makes the profile PAB and the
#     career C01 (the name "AB", the third assist level);
#  3. the next boot changes a volume in the options, whose way out saves the
#     profile again; the flash stand-in stops the process once its first
#     sector is written (--set NandStopAfterSector=1), and it is killed there
#     with SIGKILL: run 1's files stay byte for byte, the unfinished write
#     left beside them;
#  4. the boot after loads run 1's files unasked (the main menu as run 1's)
#     and clears the unfinished write.
# Usage: memcard_power_off.sh KERBLINE WORKDIR FIRST_PAD RESAVE_PAD BOOT_PAD
set -u
kerbline=$1
work=$2/memcard_power_off
first=$3
resave=$4
boot=$5
save=$work/save
rm -rf "$work"
mkdir -p "$save" "$work/run1"
fail() {
  echo "FAILED: $*"
  exit 1
}
menu() { grep -m1 "^fe: main menu: " "$1"; }

# ---- 1: the first boot --------------------------------------------------------------
"$kerbline" --no-display --save "$save" --pad-script "$first" --trace-fe --frames 3200 >"$work/first.log" 2>&1 ||
  fail "the first boot ended with $?"
first_menu=$(menu "$work/first.log")
case "$first_menu" in
  'fe: main menu: profile loaded 1, career loaded 1, profile "AB", assist level 2, '*) ;;
  *) fail "the first boot's main menu: '$first_menu'" ;;
esac
cp "$save/nand/PAB" "$save/nand/C01" "$save/nand/banner.bin" "$work/run1/" || fail "the first boot left no files"
echo "run 1: $first_menu"

# ---- 3: the profile saved again, the power cut after its first sector ---------------
"$kerbline" --no-display --save "$save" --pad-script "$resave" --trace-fe --frames 2200 --set NandStopAfterSector=1 \
  >"$work/resave.log" 2>"$work/resave.err" &
pid=$!
state=
for _ in $(seq 1 1200); do
  state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)
  # Stopped, or ended without stopping (a zombie until waited for, or gone).
  case "$state" in T | Z | '') break ;; esac
  sleep 0.1
done
if [ "$state" != "T" ]; then
  kill -KILL "$pid" 2>/dev/null
  wait "$pid"
  fail "the re-save never stopped at its first sector (state '$state'):
$(cat "$work/resave.err")"
fi
grep -m1 "^nand: sector 1 written (PAB); stopping here" "$work/resave.err" || fail "no report of the first sector:
$(cat "$work/resave.err")"
kill -KILL "$pid"
wait "$pid"
status=$?
[ "$status" -eq 137 ] || fail "the killed run ended with $status"
echo "run 3: killed after the first sector of its profile's save"
for f in PAB C01 banner.bin; do
  cmp -s "$save/nand/$f" "$work/run1/$f" || fail "$f changed under the killed save"
done
[ -f "$save/nand/PAB~" ] || fail "the killed save left no unfinished write"
cmp -s "$save/nand/PAB~" "$work/run1/PAB" && fail "the unfinished write holds the old profile: nothing new was written"
echo "run 3: run 1's files unchanged, the new profile's sector only in its unfinished write"

# ---- 4: the next boot loads run 1's files --------------------------------------------
"$kerbline" --no-display --save "$save" --pad-script "$boot" --trace-fe --frames 1600 >"$work/last.log" 2>&1 ||
  fail "the boot after the cut ended with $?"
last_menu=$(menu "$work/last.log")
[ "$last_menu" = "$first_menu" ] || fail "the boot after the cut: '$last_menu', not run 1's '$first_menu'"
grep -q "FEMemcardCreateStateManager\|with [1-9] choices" "$work/last.log" && fail "the boot after the cut asked or made a file"
[ -e "$save/nand/PAB~" ] && fail "the unfinished write was not cleared"
for f in PAB C01 banner.bin; do
  cmp -s "$save/nand/$f" "$work/run1/$f" || fail "$f changed by the boot after the cut"
done
echo "run 4: run 1's files loaded unasked, the unfinished write cleared"
echo "power-off run: passed"
