#!/usr/bin/env bash
# kerbline --headless on the sample disc: from the main menu a pad script
# opens Options, then Credits; the roll's lines rise (the topmost lit row of
# the text column is higher in a later screenshot), and back returns to the
# options, which rebuild the main menu.
# Usage: credits_shot.sh KERBLINE DISC WORKDIR PADSCRIPT
set -u
kerbline=$1
disc=$2
work=$3/credits_shot
pad=$4
rm -rf "$work"
mkdir -p "$work/save"
# The memory card is off (IsMemcardEnabled=0): on an empty save directory the
# first boot's questions and name entry would come before the menu.
# Drawn only for the roll's two pictures (1500, 1600), each from three frames
# before it: what the GPU side keeps from frame to frame is made again by then; the rest runs as it would undrawn.
"$kerbline" --headless --draw-frames 1497-1500,1597-1600 --disc "$disc" --save "$work/save" --set IsMemcardEnabled=0 --frames 1720 --trace-fe \
  --pad-script "$pad" \
  --screenshot-every 100 "$work/shots" >"$work/out.log" 2>&1
echo "status=$?"
grep "^fe: " "$work/out.log"
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/shots" <<'PY'
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
def shot(frame):
    width, height, channels, rows = read_png(os.path.join(sys.argv[1], "frame_%06d.png" % frame))
    sx, sy = width / 640.0, height / 480.0
    return lambda x, y: tuple(rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3])
# The topmost row, inside the safe area, where the text column has a lit pixel.
def top_text_row(px):
    for y in range(20, 460):
        if any(sum(px(x, y)) > 360 for x in range(130, 330, 2)):
            return y
    return None
early, later = top_text_row(shot(1500)), top_text_row(shot(1600))
print("probe: top text row %s then %s" % (early, later))
ok = early is not None and later is not None and later < early - 20
print("probe: " + ("a roll line rises between two screenshots" if ok else "FAILED"))
PY
