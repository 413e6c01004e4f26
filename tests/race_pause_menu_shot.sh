#!/usr/bin/env bash
# kerbline --headless --skip-fe on the sample hub's first race, the AI driving,
# its pad script (scenes/pad/pause.pad) opening the pause menu mid-lap,
# leaving it with back, opening it again, answering no to the restart
# question and yes to the quit question. The log names the menu's rows and
# the loading screen the quit puts up. The shots: the menu over the race
# with its first row highlighted and two plain rows below it, the race
# standing still under it, "Loading.fng"'s bar once the race is quit, then
# the main menu's highlight; the log's screenshot notes give the race clock
# and the HUD's race time of each shot.
# Usage: race_pause_menu_shot.sh KERBLINE DISC WORKDIR SCRIPT
set -u
kerbline=$1
disc=$2
work=$3/race_pause_menu_shot
script=$4
rm -rf "$work"
mkdir -p "$work/save"
# Drawn only for the shots read, their pictures or their notes (700 to 1075),
# each from three frames before it: what the GPU side keeps from frame to
# frame is made again by then; the rest runs as it would undrawn.
drawn=
for f in 700 725 750 800 $(seq 850 25 1025) 1075; do drawn+=${drawn:+,}$((f - 3))-$f; done
"$kerbline" --headless --draw-frames "$drawn" --disc "$disc" --save "$work/save" --skip-fe --set SkipFERaceID=1_1_1 \
  --set AIControlPlayerCar=1 --pad-script "$script" --trace-fe --trace-screenshots --frames 1100 \
  --screenshot-every 25 "$work/shots" >"$work/out.log" 2>&1
status=$?
grep -E "^(fe|loading screen): " "$work/out.log"
echo "status=$status"
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/shots" "$work/out.log" <<'PY'
import os, re, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png

def shot(frame):
    return read_png(os.path.join(sys.argv[1], 'frame_%06d.png' % frame))

def orange(image, box):
    width, height, channels, rows = image
    sx, sy = width / 640.0, height / 480.0
    n = 0
    for y in range(int(box[1] * sy), int(box[3] * sy)):
        for x in range(int(box[0] * sx), int(box[2] * sx)):
            r, g, b = rows[y][x * channels:x * channels + 3]
            n += r > 200 and 110 < g < 170 and b < 60
    return n

# Mid-lap, before and under the menu: its first row (quit) highlighted in the
# menu's column left of centre, the rows below it not.
print('before the menu: highlight %d' % orange(shot(700), (70, 120, 300, 150)))
menu = shot(750)
print('menu: highlight %d, other rows %d' % (orange(menu, (70, 120, 300, 150)), orange(menu, (70, 160, 300, 220))))
# Below the highlighted quit, the restart and options rows plain, and no
# fourth row over the dimmed race.
def count(image, box, test):
    width, height, channels, rows = image
    sx, sy = width / 640.0, height / 480.0
    return sum(test(*rows[y][x * channels:x * channels + 3])
               for y in range(int(box[1] * sy), int(box[3] * sy)) for x in range(int(box[0] * sx), int(box[2] * sx)))
grey = lambda r, g, b: 60 < r < 110 and 60 < g < 110 and 70 < b < 120
lit = lambda r, g, b: r + g + b >= 30
print('menu rows: restart plain %s, options plain %s, no fourth %s' % (
    count(menu, (70, 160, 300, 184), grey) > 2000, count(menu, (70, 194, 300, 220), grey) > 2000,
    count(menu, (70, 230, 300, 256), lit) < 100))
print('after back: highlight %d' % orange(shot(800), (70, 120, 300, 150)))
# Quit: "Loading.fng" and its bar, then the front end's main menu, its
# highlighted row left of centre.
print('loading: bar %d' % orange(shot(1025), (180, 400, 460, 420)))
print('main menu: highlight %d' % orange(shot(1075), (0, 0, 640, 480)))
# The race clock and the HUD's race time as each shot holds them (the
# screenshot notes of the log): the clock stands while a menu is up (shots
# 725 and 750 under the first, 850 to 1000 under the second), and after back
# it runs again, the HUD made again showing a later time than before the menu.
clock, hud = {}, {}
for line in open(sys.argv[2], errors='replace'):
    m = re.match(r'screenshot (\d+): race clock (\S+) s, HUD race time "(.*)"', line)
    if m:
        clock[int(m.group(1))] = float(m.group(2))
        hud[int(m.group(1))] = m.group(3)
def seconds(text):
    return float(text.replace(',', '.')) if re.fullmatch(r'\d+[.,]\d+', text) else None
first = [clock.get(f) for f in (725, 750)]
second = [clock.get(f) for f in range(850, 1001, 25)]
print('race clock: stands under the menu %s, runs after back %s, stands under the second menu %s' % (
    None not in first and first[0] > 0 and first[0] == first[1],
    None not in first and clock.get(800, 0) > first[1],
    None not in second and len(set(second)) == 1 and second[0] > clock.get(800, 0)))
before, after = seconds(hud.get(700, '')), seconds(hud.get(800, ''))
print('HUD race time: before the menu %s, after back %s, shown again later %s' % (
    hud.get(700), hud.get(800), before is not None and after is not None and after > before))
PY
