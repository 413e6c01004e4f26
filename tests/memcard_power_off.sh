#!/usr/bin/env bash
# The power goes off in the middle of a save, on the sample disc:
#  1. a first boot on an empty save directory makes the profile PAB and the
#     career C01 (the name "AB", the third assist level);
#  3. the next boot saves the profile, unchanged, again from the main menu
#     (PROFILE MANAGER, then SAVE, the replace question answered yes); the
#     flash stand-in stops the process once its first sector is written
#     (--set NandStopAfterSector=1), and it is killed there with SIGKILL:
#     run 1's files stay byte for byte and the profile's file untouched, the
#     unfinished write left beside them;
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
# The profile is saved again unchanged, so its bytes alone cannot tell a write
# in place from none: its inode and modification time must stay run 1's too.
profile_stamp=$(stat -c '%i %y' "$save/nand/PAB")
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
# State 5 is the main menu's while its SAVE entry's memory-card flow runs.
grep -q "^fe: FEMainStateManager state 5$" "$work/resave.log" || fail "the re-save did not come from the main menu's SAVE:
$(grep '^fe: ' "$work/resave.log" | tail -n 12)"
echo "run 3: killed after the first sector of its profile's save"
for f in PAB C01 banner.bin; do
  cmp -s "$save/nand/$f" "$work/run1/$f" || fail "$f changed under the killed save"
done
[ "$(stat -c '%i %y' "$save/nand/PAB")" = "$profile_stamp" ] || fail "PAB was rewritten under the killed save (its inode or time changed)"
[ -f "$save/nand/PAB~" ] || fail "the killed save left no unfinished write"
# The profile is one sector: all of it reached the unfinished write, the same
# bytes as run 1's since nothing in it changed.
cmp -s "$save/nand/PAB~" "$work/run1/PAB" || fail "the unfinished write is not the unchanged profile saved again"
echo "run 3: run 1's files untouched, the profile's sector saved again only in its unfinished write"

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
