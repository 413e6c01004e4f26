#!/usr/bin/env bash
# kerbline --headless on a copy of the sample disc whose directory is taken
# away once the boot flow's movies are over (the attract movie is read whole
# when it starts, so its pictures would go on without the disc): the
# disc-error screen takes over, and its last screenshot shows the message in
# the start language (German on the sample disc) inside the message's string
# box, over the dark panel.
# Usage: disc_error_shot.sh KERBLINE DISC WORKDIR
set -u
kerbline=$1
disc=$2
work=$3/disc_error_shot
rm -rf "$work"
mkdir -p "$work/save"
cp -r "$disc" "$work/disc"
"$kerbline" --headless --disc "$work/disc" --save "$work/save" --screenshot-every 20 "$work/shots" \
  --frames 1000000 >"$work/out.log" 2>&1 &
pid=$!
for _ in $(seq 1 1200); do
  grep -q "boot flow: movie Attract ended" "$work/out.log" 2>/dev/null && break
  sleep 0.1
done
before=$(ls "$work/shots" | wc -l)
mv "$work/disc" "$work/gone"
# The screen's own frames: a few screenshots of it.
for _ in $(seq 1 1200); do
  [ "$(ls "$work/shots" | wc -l)" -ge $((before + 4)) ] && break
  sleep 0.1
done
kill -TERM "$pid"
wait "$pid"
status=$?
cat "$work/out.log"
echo "status=$status"
last=$(ls "$work/shots" | sort | tail -1)
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/shots/$last" <<'PY'
import os, sys
sys.path.insert(0, os.environ['KL_TEST_SCRIPTS'])
from png_rows import read_png
width, height, channels, rows = read_png(sys.argv[1])
# The message string sits at the screen's centre, centred across, its top
# line starting there: three lines of the body font, 560 wide at most.
sx, sy = width / 640.0, height / 480.0
box = (int(40 * sx), int(236 * sy), int(600 * sx), int(320 * sy))
lit, outside, xs = 0, 0, []
for y in range(height):
    for x in range(width):
        r, g, b = rows[y][x * channels:x * channels + 3]
        inside = box[0] <= x <= box[2] and box[1] <= y <= box[3]
        if min(r, g, b) > 128:
            lit += 1
            xs.append(x)
        if max(r, g, b) > 60 and not inside:
            outside += 1  # the panel darkens everything but the text
centre = (min(xs) + max(xs)) / 2.0 if xs else -1
print("probe: %s lit %d outside %d centre %.1f" % (sys.argv[1].split('/')[-1], lit, outside, centre))
ok = lit > 400 and outside == 0 and abs(centre - 320 * sx) < 8 * sx
print("probe: " + ("the disc-error message is shown in its box" if ok else "FAILED"))
PY
