#!/usr/bin/env bash
# kerbline --skip-fe on the sample disc's race-day race (1_9_1), the AI
# driving: its finish asks for the winning post-race screen, which opens the
# single-player post-race flow on its rewards page in its race-day layout (the
# trace reads the page's objects: the groups' scripts, the accept text, the
# hidden shadow button); accept (A at frame 10000) continues, and after a
# race-day race the game goes back to the front end, whose garage scene goes
# up and whose main menu screen is built. A second run without the press
# stays on the rewards page and ends with it still up (the program's exit
# unloads the textures under it);
# the capture of the first run replays in step, and the announcer says its
# closing line after the finish. A third run with
# HubAfterRaceDay=1 goes from the accepted rewards page to the race day's hub
# instead: the hub's bundle, its backdrop, the autosave at entry and the hub
# menu over "FEHubOnline.fng".
# Usage: dday_postrace_run.sh KERBLINE DISC WORKDIR
set -u
kerbline=$1
disc=$2
work=$3/dday_postrace_run
rm -rf "$work"
mkdir -p "$work/save" "$work/save2" "$work/save3"
printf '10000 0 buttons=A\n10004 0 buttons=none\n' >"$work/accept.pad"
"$kerbline" --no-display --disc "$disc" --save "$work/save" --skip-fe --set SkipFERaceID=1_9_1 \
  --set AIControlPlayerCar=1 --trace-fe --trace-speech --pad-script "$work/accept.pad" --frames 11500 --capture "$work/run.jlg" \
  >"$work/out.log" 2>&1
echo "status=$?"
grep -E "^fe: (load|push|FEManager|SinglePlayer|rewards page|main menu)|race script: race-day|^game: quit" "$work/out.log"
"$kerbline" --no-display --disc "$disc" --save "$work/save2" --skip-fe --set SkipFERaceID=1_9_1 \
  --set AIControlPlayerCar=1 --trace-fe --frames 11500 >"$work/stay.log" 2>&1
echo "stay status=$?"
if grep -q "^fe: SinglePlayerPostRaceStateManager state 9" "$work/stay.log"; then echo "stay: the flow left"; else
  echo "stay: without a press the rewards page stays"; fi
"$kerbline" --no-display --disc "$disc" --save "$work/save" --replay "$work/run.jlg" >"$work/replay.log" 2>&1
echo "replay status=$?"
a=$(grep "^frames:" "$work/out.log")
b=$(grep "^frames:" "$work/replay.log")
if [ -n "$a" ] && [ "$a" = "$b" ]; then echo "replay: in step"; else echo "replay: out of step"; fi
# The race-day race shows its rewards page itself, yet its finish still ends
# in the announcer's closing line, said once the race is over.
if sed -n '/^speech: frame [0-9]* announcer RaceFinished/,$p' "$work/out.log" | grep -q "^speech: frame [0-9]* line Pst_Ext .* result 0$"; then
  echo "announcer: the race-day race's finish is followed by its closing line"
else
  echo "announcer: no closing line after the race-day race"
fi
"$kerbline" --no-display --disc "$disc" --save "$work/save3" --skip-fe --set SkipFERaceID=1_9_1 \
  --set AIControlPlayerCar=1 --set HubAfterRaceDay=1 --trace-fe --pad-script "$work/accept.pad" --frames 11500 \
  >"$work/hub.log" 2>&1
echo "hub status=$?"
grep -E "^fe: (SinglePlayerPostRaceStateManager: back|load GLOBAL.InGameHub|push FEHub|FESDHubRootStateManager state|FEHubStateManager state 1)" "$work/hub.log"
if grep -q "^fe: FEHubStateManager state 1" "$work/hub.log" && ! grep -q "^game: quit to the front end" "$work/hub.log"; then
  echo "hub: the race day's hub menu is up"; else echo "hub: no hub menu"; fi
