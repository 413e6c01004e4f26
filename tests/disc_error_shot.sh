#!/usr/bin/env bash
# kerbline --headless on a copy of the sample disc whose directory is taken
# away once the front end runs: the disc-error screen takes over, and its
# last screenshot shows the message in the start language (German on the
# sample disc) inside the message's string box, over the dark panel.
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
  grep -q "the Home menu may open" "$work/out.log" 2>/dev/null && break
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
python3 - "$work/shots/$last" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
pos, idat, width, height = 8, b'', 0, 0
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b'IHDR':
        width, height, depth, colour = struct.unpack('>IIBB', body[:10])
        channels = {2: 3, 6: 4}[colour]
    elif kind == b'IDAT':
        idat += body
    pos += 12 + n
raw = zlib.decompress(idat)
stride = width * channels
rows, prev = [], bytearray(stride)
for y in range(height):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - channels] if i >= channels else 0
        b, c = prev[i], prev[i - channels] if i >= channels else 0
        if f == 1: line[i] = (line[i] + a) & 255
        elif f == 2: line[i] = (line[i] + b) & 255
        elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif f == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    prev = line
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
