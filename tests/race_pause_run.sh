#!/usr/bin/env bash
# kerbline --skip-fe on the sample hub's first race, the AI driving, on a copy
# of the sample disc whose directory is taken away mid-race and put back: the
# disc-error task's resume asks the front end for the pause menu, which loads
# its bundle in root state 6 and stays up, the race paused, until the player
# leaves it with back; the race then runs on to its finish, whose results
# open the post-race bundle flow in root state 9.
# The pause opens on a frame the wall clock picks (the disc is away for 3 s),
# so back is pressed every 100 pad frames rather than on one; with no pause
# menu up a race takes it as the handbrake, a tap at a time. The frames run
# on while the disc is away (some 9,000 of them here, more on a faster
# machine), so the limit leaves the race's 11,000 plenty of room.
# Usage: race_pause_run.sh KERBLINE DISC WORKDIR
set -u
kerbline=$1
disc=$2
work=$3/race_pause_run
rm -rf "$work"
mkdir -p "$work/save"
{
  echo "0 0 buttons=none"
  for frame in $(seq 100 100 200000); do
    echo "$frame 0 buttons=B"
    echo "$((frame + 2)) 0 buttons=none"
  done
} >"$work/back.pad"
cp -r "$disc" "$work/disc"
"$kerbline" --no-display --disc "$work/disc" --save "$work/save" --skip-fe --set SkipFERaceID=1_1_1 \
  --set AIControlPlayerCar=1 --trace-fe --frames 40000 --pad-script "$work/back.pad" >"$work/out.log" 2>&1 &
pid=$!
for _ in $(seq 1 6000); do
  grep -q "race script: racing" "$work/out.log" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
mv "$work/disc" "$work/gone"
sleep 3
mv "$work/gone" "$work/disc"
wait "$pid"
status=$?
grep -E "^fe: (load|FEManager)|race script: (racing|lap)|results: screen|results screen: screen|^fe: .* state" "$work/out.log"
echo "status=$status"
