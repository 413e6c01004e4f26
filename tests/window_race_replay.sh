#!/usr/bin/env bash
# The six-car race in a window (a virtual X server), captured, replays off
# screen frame for frame. In a window each frame's step is the wall-clock time
# it took, up to four video fields: a field is 20 ms and a tick 1/60 s, so the
# frames run more ticks than there are frames, two in some and more where the
# software rasteriser draws slower than the field rate. The steps go through
# the input log, so the replay runs the same ticks in every frame and gives
# every frame's checksums again. The window's pacing line says how it kept up.
# Usage: window_race_replay.sh XVFB_RUN KERBLINE DISC WORKDIR
set -u
. "$(dirname "$0")/window_replay_compare.sh"
xvfb=$1
kerbline=$2
disc=$3
work=$4/window_race_replay
rm -rf "$work"
mkdir -p "$work/save" "$work/save_replay"
frames=600
race=(--skip-fe --set SkipFENumAICars=5 --set AIControlPlayerCar=1)
# SDL's X11 libraries are unloaded before LeakSanitizer looks, so their
# allocations cannot be told from the program's: leaks are not checked in the window.
ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 "$xvfb" -a -s "-screen 0 800x600x24" \
  "$kerbline" --disc "$disc" --save "$work/save" --frames $frames "${race[@]}" --trace-speech \
  --capture "$work/race.jlg" >"$work/out.log" 2>&1
echo "window status=$?"
grep -m1 "^display: window, " "$work/out.log"
# Off screen only the last 50 frames are drawn: drawing or not leaves the game's state alone.
"$kerbline" --headless --draw-frames 550-600 --disc "$disc" --save "$work/save_replay" --trace-speech \
  --replay "$work/race.jlg" >"$work/replay.log" 2>&1
echo "replay status=$?"
window_replay_compare "$work" "$frames"
# The race ran more ticks than frames: frames of several ticks were replayed.
pacing=$(grep -m1 "^pacing: " "$work/out.log")
echo "$pacing"
echo "$pacing" | awk '{ for (i = 1; i < NF; ++i) { if ($(i + 1) == "frames" && $(i + 2) == "after") f = $i; if ($(i + 1) == "simulation") t = $i } }
  END { print (t > f && f > 0) ? "ticks: more than frames" : "ticks: no more than frames" }'
