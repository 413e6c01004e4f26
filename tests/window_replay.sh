#!/usr/bin/env bash
# A run in a window (a virtual X server), paced by the field rate, replays
# off screen: the boot and its movies, the splash's profile notices and the
# main menu under window_walk.pad, captured in the window; the capture,
# replayed headless on an empty save directory, gives every frame's checksums
# again. What differs between a window and off-screen drawing (the wall clock,
# the swap's pacing, the window's events) must stay out of the game's state.
# In a window the movies end by the wall clock, so the script's presses wait
# for the screens they answer: a loaded host that draws fewer frames a second
# reaches the same menus in fewer frames.
# Usage: window_replay.sh XVFB_RUN KERBLINE DISC WORKDIR PADSCRIPT
set -u
. "$(dirname "$0")/window_replay_compare.sh"
xvfb=$1
kerbline=$2
disc=$3
work=$4/window_replay
pad=$5
rm -rf "$work"
mkdir -p "$work/save" "$work/save_replay" "$work/shots"
frames=2400
# The window draws the stretches before its two screenshots (frames 900 and
# 1800), the stretches its replay draws; between them it shows the last
# picture again at each retrace, as paced as a drawn frame.
draw=850-900,1750-1800
# SDL's X11 libraries are unloaded before LeakSanitizer looks, so their
# allocations cannot be told from the program's: leaks are not checked in the window.
ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=x11 "$xvfb" -a -s "-screen 0 800x600x24" \
  "$kerbline" --disc "$disc" --save "$work/save" --frames $frames --trace-fe --trace-speech --pad-script "$pad" \
  --draw-frames $draw --capture "$work/one.jlg" --screenshot-every 900 "$work/shots" >"$work/out.log" 2>&1
echo "window status=$?"
grep -m1 "^display: window, " "$work/out.log"
grep -m1 "^fe: push FeMainMenu.fng" "$work/out.log"
grep -m1 "^display: [0-9]* frames shown" "$work/out.log"
# Off screen the replay draws the same stretches: drawing a frame or not must
# leave the game's state alone, as the window's wall clock must.
"$kerbline" --headless --draw-frames $draw --disc "$disc" --save "$work/save_replay" --trace-speech \
  --replay "$work/one.jlg" >"$work/replay.log" 2>&1
echo "replay status=$?"
window_replay_compare "$work" "$frames"
