#!/usr/bin/env bash
# kerbline --headless on the sample disc without --skip-fe: once the front end
# has loaded, the root flow reaches the main menu's state (3) through the boot
# flow, and the camera takes' gradient it pushed first is drawn over the
# bottom of the screen, its top light and its bottom dark; a capture of the
# run replays in step.
# Usage: fe_root_shot.sh KERBLINE DISC WORKDIR
set -u
kerbline=$1
disc=$2
work=$3/fe_root_shot
rm -rf "$work"
mkdir -p "$work/save"
frames=320
"$kerbline" --headless --disc "$disc" --save "$work/save" --frames $frames --trace-fe \
  --screenshot-every $frames "$work/shots" --capture "$work/run.jlg" >"$work/out.log" 2>&1
echo "status=$?"
grep "^fe: " "$work/out.log"
"$kerbline" --no-display --disc "$disc" --save "$work/save" --replay "$work/run.jlg" >"$work/replay.log" 2>&1
echo "replay status=$?"
tail -1 "$work/replay.log"
python3 - "$work/shots/frame_$(printf %06d $frames).png" <<'PY'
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
sx, sy = width / 640.0, height / 480.0
def px(x, y):
    return tuple(rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3])
# The gradient lies over the bottom third (inside the safe area): the front
# end's colour (230, 230, 200) at its top row, the texture's darkest row
# (30 of 255) at its bottom, nothing above it.
top, bottom, above = px(320, 320), px(320, 460), px(320, 200)
print("probe: top %s bottom %s above %s" % (top, bottom, above))
near = lambda c, want, tol: all(abs(a - b) <= tol for a, b in zip(c, want))
ok = near(top, (230, 230, 200), 16) and near(bottom, (27, 27, 23), 16) and near(above, (0, 0, 0), 4)
print("probe: " + ("the gradient is drawn, light at its top and dark at its bottom" if ok else "FAILED"))
PY
