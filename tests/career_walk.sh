#!/usr/bin/env bash
# A new player's first session, undrawn, on an empty save directory with the
# memory card on (career_walk.pad): the boot and its movies, the profile made
# on the splash's notices, the main menu's new career with its intro movie
# and the opening race the new-career set-up runs, the rewards page back to
# the main menu; then the career row's continue (the opening race has ended
# the career's opening flow, so it is offered) into the career map, which
# autosaves on its first visit; the first challenge's race day, its grip race
# raced to the finish with its count, results, celebration and cards, and
# the challenge's reward car chosen there, the race day's autosave on its way
# back to the map. Then the map's stick to the
# fifth tier's race day, a challenge of one event of each discipline raced in
# its preset cars: its grip race, speed race, drag race and drift, each from
# the hub menu to its results and back; the race day quit from its menu,
# saved, to the main menu and the game quit from the Home-button menu, which
# saves the career. Each race's results rank its racers by its discipline's
# rule: the grip and speed races by time, the drift by points, the drag
# race's pairs by time with the player's place in the race day counting the
# quicker racers; the capture, replayed on an empty save directory, gives
# every frame's checksums again.
#
# Then the same save directory booted again (career_walk_resume.pad): the
# main menu offers the saved career with run 1's cash, its continue goes back
# into the race day run 1 quit, whose hub menu holds run 1's four events with
# their scores and places; the race day retired, the career map shows the
# first challenge and the fifth tier's race day open; that run's capture
# replays on a copy of the directory as it found it. Run 1's replay draws on
# its way the pictures the probes read (the main menu, the race-weekend
# movie, the speed race's HUD, the drift's results). Last, run 2 again on
# another copy, the power cut inside its last save, the autosave its quit
# from the race day makes (the flash stand-in stops it at the last sector
# run 2 wrote, and it is killed there): the next boot loads the save before
# it whole, with run 1's career, and clears the unfinished write.
# Usage: career_walk.sh KERBLINE DISC WORKDIR PADSCRIPT RESUMEPAD
set -u
kerbline=$1
disc=$2
work=$3/career_walk
pad=$4
resume=$5
rm -rf "$work"
mkdir -p "$work/save" "$work/save_replay"
# The quit ends the run well before this; --frames only stops a run gone astray.
frames=72000
"$kerbline" --no-display --disc "$disc" --save "$work/save" --set AIControlPlayerCar=1 --frames $frames \
  --trace-fe --trace-speech --pad-script "$pad" --capture "$work/one.jlg" --audio-out "$work/a.wav" >"$work/out.log" 2>&1
echo "status=$?"
# Its replay draws four pictures, found in run 1's log (each from three frames
# before, the rest undrawn; drawing changes no frame's checksums): the main
# menu after the opening race, the race-weekend movie, the speed race's HUD
# and the drift's results.
pictures=$(python3 - "$work/out.log" <<'PY'
import re, sys
frame, menus, found = 0, 0, {}
for line in open(sys.argv[1]):
    m = re.match(r"speech: frame (\d+) checksums", line)
    if m:
        frame = int(m.group(1))
    elif line.startswith("fe: push FeMainMenu.fng"):
        menus += 1
        if menus == 2: found["menu"] = frame + 100
    elif line.startswith("fe: movie Tutorial01_RaceWknd") and "menu" in found:
        found.setdefault("movie", frame + 80)
    elif "event 1_4_1 started by its hub" in line:
        found["speed"] = None
    elif line.startswith("hud: GO") and found.get("speed", 0) is None:
        found["speed"] = frame + 65
    elif line.startswith("fe: push FeEventMatchup.fng"):
        found["results"] = frame + 32
keys = ("menu", "movie", "speed", "results")
print(" ".join(str(found.get(k) or 0) for k in keys))
PY
)
read -r shot_menu shot_movie shot_hud shot_results <<<"$pictures"
draw=""
for f in $pictures; do draw="$draw${draw:+,}$((f > 3 ? f - 3 : 0))-$f"; done
grep -E "^fe: (push (Splash|FeMainMenu|FEHubMap|FEHubOnline|FeEventMatchup)\.fng|movie |FEMainStateManager state [34]$|WiiFEMemcardAutoSaveStateManager state 0|celebration:|reward car:|map: hub [0-9]+ selected)|^boot flow: movie [A-Za-z_]+$|^script: (hub script: (the race day opens|event [0-9] starts|event over|back to the hub)|race script: (event [0-9_]+ (enters initial|started by its hub)|countdown|go|finished in .*|race-day results|post-race))$|^game: quit to the front end|^save: career saved" \
  "$work/out.log"
last=$(grep "^frames:" "$work/out.log")
echo "run: ${last%%;*}"
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/out.log" "$frames" "$work/a.wav" <<'PY'
import array, math, re, sys, wave
text = open(sys.argv[1]).read()
# The run ended on the Home-button menu's quit, not on the frame limit.
m = re.search(r"^frames: (\d+);", text, re.M)
print("quit: " + ("the Home-button menu ended the run" if m and int(m.group(1)) < int(sys.argv[2]) else "FAILED"))
# Each race a hub started, with the results rows its page showed and the
# player's place the hub menu then gave the event.
starts = list(re.finditer(r"^script: hub script: event (\d) starts$(?:\n.*?)*?\n"
                          r"script: race script: event (\d+_\d+_\d+) started by its hub$", text, re.M))
races = []
for i, start in enumerate(starts):
    part = text[start.end():starts[i + 1].start() if i + 1 < len(starts) else len(text)]
    # An event of heats (the drift) shows a results page after each heat;
    # the last one's rows are the event's.
    page = re.split(r"^fe: push FeEventMatchup\.fng.*$", part, flags=re.M)[-1]
    rows = re.findall(r"^fe: matchup row \d+: (.*)$", page, re.M)
    ranks = re.findall(r"^fe: hub event %s: raced, score \d+, ranking (\d+)$" % start.group(1), part, re.M)
    events = re.findall(r"^fe: hub event (\d+): raced", part, re.M)
    races.append((start.group(2), rows, int(ranks[-1]) if ranks else 0, len(set(events))))
def seconds(t):
    parts = t.replace(",", ".").split(":")
    return sum(float(x) * 60 ** (len(parts) - 1 - k) for k, x in enumerate(parts))
def single(rows):
    # Each row "N. | name | figure".
    out = []
    for r in rows:
        m = re.match(r"^(\d+)\. \| ([^|]+) \| (.+)$", r)
        if not m:
            return None
        out.append((int(m.group(1)), m.group(2), m.group(3)))
    return out
def by_time(rows, hub_rank):
    t = single(rows)
    if not t or len(t) != 6 or [p for p, _, _ in t] != list(range(1, 7)):
        return False
    times = [seconds(f) for _, _, f in t]
    player = [p for p, n, _ in t if n == "Player"]
    return times == sorted(times) and len(player) == 1 and (hub_rank == 0 or hub_rank == player[0])
def by_points(rows, hub_rank):
    t = single(rows)
    if not t or len(t) != 6 or [p for p, _, _ in t] != list(range(1, 7)):
        return False
    points = [int(re.sub(r"\D", "", f)) for _, _, f in t]
    player = [p for p, n, _ in t if n == "Player"]
    return points == sorted(points, reverse=True) and len(player) == 1 and hub_rank == player[0]
def drag(rows, hub_rank):
    # Each row a pair "name | time @ speed | VS | name | time @ speed", or a
    # way out of the race in place of the figure.
    times, pairs = {}, []
    for r in rows:
        cells = r.split(" | ")
        if len(cells) != 5 or cells[2] != "VS" or "???" in r:
            return False
        pair = []
        for name, result in ((cells[0], cells[1]), (cells[3], cells[4])):
            m = re.match(r"^([\d:,]+) @ \d+ [A-Z/]+$", result)
            times[name] = seconds(m.group(1)) if m else None
            pair.append((name, times[name]))
        pairs.append(pair)
    timed = [p for pair in pairs for p in pair if p[1] is not None]
    for pair in pairs:
        ((a, ta), (b, tb)) = pair
        if ta is None and tb is None:
            print("results: drag pair: %s and %s out of the race" % (a, b))
        else:
            win = a if tb is None or (ta is not None and ta < tb) else b
            print("results: drag pair: %s beats %s" % (win, b if win == a else a))
    player = times.get("Player")
    return (len(times) == 6 and player is not None and
            hub_rank == 1 + sum(1 for _, t in timed if t < player))
rules = {"1_1_1": ("grip race", "time", by_time), "1_4_1": ("speed race", "time", by_time),
         "1_7_1": ("drag race", "time", drag), "1_6_1": ("drift", "points", by_points)}
for n, (event, rows, hub_rank, raced) in enumerate(races):
    what, rule, check = rules.get(event, (event, "?", lambda rows, rank: False))
    # The first challenge's race day ends in its celebration, not its hub menu.
    rank = hub_rank if n > 0 else 0
    print("results: %s: %s" % (event, "; ".join(rows)))
    print("results: " + ("the %s ranks its racers by %s" % (what, rule) if check(rows, rank) else "FAILED"))
# The race day's menu after the last of them: all four events raced.
print("race day: " + ("four events raced" if races and races[-1][3] == 4 else "FAILED"))
# Each race's start, go and finish frames (the checksum line before a
# trace line gives its frame), and the announcer's lines as scheduled.
frame, runs, spoken = 0, [], []
for line in text.split("\n"):
    m = re.match(r"speech: frame (\d+) checksums", line)
    if m:
        frame = int(m.group(1))
        continue
    m = re.match(r"script: race script: event (\S+) (enters initial|started by its hub)$", line)
    if m:
        runs.append({"event": m.group(1), "hub": m.group(2) != "enters initial", "start": frame})
    elif line == "script: race script: go" and runs:
        runs[-1]["go"] = frame
    elif line == "hud: GO" and runs:
        runs[-1]["hud"] = frame
    elif line.startswith("script: race script: finished in") and runs:
        runs[-1]["finish"] = frame
    m = re.match(r"speech: frame (\d+) line (\S+) .* result 0$", line)
    if m:
        spoken.append((int(m.group(1)), m.group(2)))
# The announcer speaks as each race starts, by its go, and after each race a
# hub started, within 8 s of its finish.
starts = all(any(r["start"] <= f <= r["go"] + 5 for f, _ in spoken) for r in runs if "go" in r)
ends = all(any(r["finish"] < f <= r["finish"] + 400 for f, _ in spoken) for r in runs if r["hub"] and "finish" in r)
print("announcer: " + ("speaks at the start of each of the %d races and after each hub race's finish" % len(runs)
                       if len(runs) == 6 and starts and ends else "FAILED"))
# Its post-race lines follow the finish of every grip race (the opening race
# too), drag race and drift, and never a speed race's, which has none.
speed = {"1_4_1"}
post = [any(r["finish"] < f <= r["finish"] + 400 and line.startswith("Pst_") for f, line in spoken)
        for r in runs if "finish" in r]
kinds = [r["event"] in speed for r in runs if "finish" in r]
print("announcer: " + ("post-race lines after each grip, drag and drift finish, none after the speed race's"
                       if len(post) == 6 and all(p != s for p, s in zip(post, kinds)) else
                       "FAILED: post-race lines %s" % list(zip([r["event"] for r in runs if "finish" in r], post))))
# Every race has its HUD, whose count ends in its "GO" at the race's go:
# the races after the session's first one too, whose making the last
# race's results screen held.
huds = [r["event"] for r in runs if "go" in r and r.get("hud") == r["go"]]
print("hud: " + ("each of the %d races counts in on its HUD" % len(runs) if len(runs) == 6 and len(huds) == 6
                 else "FAILED: the HUD counted in only %s" % huds))
# Each race is heard from its go to its finish: the sound of its quietest
# second (a video field is 640 samples at 32 kHz) stays above -40 dBFS.
w = wave.open(sys.argv[3])
def level(first, last):
    w.setpos(min(first * 640, w.getnframes()))
    samples = array.array("h")
    samples.frombytes(w.readframes((last - first) * 640))
    rms = math.sqrt(sum(x * x for x in samples) / len(samples)) / 32768 if samples else 0.0
    return 20 * math.log10(rms) if rms > 0 else -200.0
quietest = [min(level(f, f + 50) for f in range(r["go"] + 50, r["finish"] - 50, 50)) for r in runs
            if "go" in r and "finish" in r and r["finish"] - r["go"] > 200]
print("heard: quietest second of each race %s dBFS" % ", ".join("%.0f" % q for q in quietest))
print("heard: " + ("every race's cars are heard from its go to its finish" if len(quietest) == 6 and
                   min(quietest) > -40 else "FAILED"))
# The player's car is heard in each race, not only the first: the results
# page's sound state, which quiets its running noises, is lifted by the next
# count. Its body noise (the tone's band at 10.5 kHz, read in 20 ms windows
# through a Blackman-Harris window) has its median second from the go to the
# finish above -50 dBFS: some -30 at speed, below -90 under a results page.
def band(first, hz):
    w.setpos(min(first * 640, w.getnframes()))
    samples = array.array("h")
    samples.frombytes(w.readframes(640))
    n = len(samples) // w.getnchannels()
    if n < 2:
        return -200.0
    c = s = 0.0
    for i in range(n):
        q = 2 * math.pi * i / (n - 1)
        x = sum(samples[w.getnchannels() * i:w.getnchannels() * (i + 1)]) / 65536.0 * (
            0.35875 - 0.48829 * math.cos(q) + 0.14128 * math.cos(2 * q) - 0.01168 * math.cos(3 * q))
        c += x * math.cos(2 * math.pi * hz * i / 32000)
        s += x * math.sin(2 * math.pi * hz * i / 32000)
    return 20 * math.log10(2 * math.hypot(c, s) / (0.35875 * n) + 1e-12)
def median(values):
    values = sorted(values)
    return values[len(values) // 2] if values else -200.0
body = [median(band(f, 10500.0) for f in range(r["go"] + 50, r["finish"] - 50, 50)) for r in runs
        if "go" in r and "finish" in r and r["finish"] - r["go"] > 200]
print("heard: the player car's body noise through each race %s dBFS" % ", ".join("%.0f" % b for b in body))
print("heard: " + ("the player car's running noises sound in every race" if len(body) == 6 and min(body) > -50
                   else "FAILED"))
PY
# The replay, on an empty save directory: every frame's input-log checksums as the run had them.
"$kerbline" --headless --draw-frames "$draw" --screenshot-every 1 "$work/shots" --disc "$disc" \
  --save "$work/save_replay" --trace-speech --replay "$work/one.jlg" >"$work/replay.log" 2>&1
echo "replay status=$?"
grep "checksums" "$work/out.log" >"$work/run.sums"
grep "checksums" "$work/replay.log" >"$work/replay.sums"
a=$(grep "^frames:" "$work/out.log")
b=$(grep "^frames:" "$work/replay.log")
if [ -s "$work/run.sums" ] && cmp -s "$work/run.sums" "$work/replay.sums" && [ -n "$a" ] && [ "$a" = "$b" ]; then
  echo "replay: every frame in step"
else
  echo "replay: out of step"
fi
# The pictures the replay drew.
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/shots" \
  "$shot_menu" "$shot_movie" "$shot_hud" "$shot_results" <<'PY'
import os, sys
sys.path.insert(0, os.environ["KL_TEST_SCRIPTS"])
from png_rows import read_png
def shot(f):
    path = os.path.join(sys.argv[1], "frame_%06d.png" % int(f))
    if not os.path.exists(path):
        return None
    width, height, channels, rows = read_png(path)
    sx, sy = width / 640.0, height / 480.0
    return lambda x, y: tuple(rows[int(y * sy)][int(x * sx) * channels:int(x * sx) * channels + 3])
near = lambda c, want, tol: all(abs(a - b) <= tol for a, b in zip(c, want))
menu, movie, hud, results = (shot(f) for f in sys.argv[2:6])
checks = [
    # The main menu's four rows, the career row highlighted in orange.
    ("the main menu with its career row highlighted", menu and near(menu(180, 138), (230, 140, 30), 24) and
     all(near(menu(180, y), (70, 70, 80), 16) for y in (172, 206, 240))),
    # The sample movie's colour bars, the screen black on either side.
    ("the race-weekend movie between its black bars", movie and all(max(movie(x, 250)) < 16 for x in (80, 560)) and
     near(movie(255, 250), (237, 13, 13), 30) and near(movie(320, 250), (13, 235, 13), 30) and
     near(movie(385, 250), (15, 13, 239), 30)),
    # A race after the session's first: the HUD's race information (top
    # left) and position (top right) quads.
    ("the speed race's HUD", hud and near(hud(50, 160), (26, 50, 159), 16) and near(hud(510, 112), (34, 120, 96), 16)),
    # The drift's results: six rows, the player's in the highlight's blue.
    ("the drift's results with the player's row highlighted", results and
     sorted(near(results(200, y), (48, 94, 206), 24) for y in (99, 124, 148, 172, 197, 221)) == [False] * 5 + [True] and
     sum(near(results(200, y), (40, 48, 70), 16) for y in (99, 124, 148, 172, 197, 221)) == 5),
]
for what, ok in checks:
    print("replay: picture: " + (what if ok else "FAILED: " + what))
PY

# ---- 2: the saved career, resumed ---------------------------------------------------
menu_line() { grep "^fe: main menu: profile loaded" "$1" | tail -n 1; }
events() { grep -E "^fe: hub event [0-9]: " "$1" | tail -n 4; }
cp -r "$work/save" "$work/save_two_replay"
cp -r "$work/save" "$work/save_three"
"$kerbline" --no-display --disc "$disc" --save "$work/save" --frames 3000 --trace-fe --trace-speech \
  --pad-script "$resume" --capture "$work/two.jlg" >"$work/two.log" 2>&1
echo "run 2 status=$?"
last=$(grep "^frames:" "$work/two.log")
last=${last%%;*}
[ "${last#frames: }" -lt 3000 ] && echo "run 2: the Home-button menu ended the run"
if [ -n "$(menu_line "$work/out.log")" ] && [ "$(menu_line "$work/two.log")" = "$(menu_line "$work/out.log")" ]; then
  echo "run 2: the main menu offers run 1's career: $(menu_line "$work/two.log" | sed 's/^fe: main menu: //')"
else
  echo "run 2: FAILED: the main menu: '$(menu_line "$work/two.log")', run 1 left '$(menu_line "$work/out.log")'"
fi
if [ "$(events "$work/two.log" | wc -l)" -eq 4 ] && [ "$(events "$work/two.log")" = "$(events "$work/out.log")" ]; then
  echo "run 2: the race day's hub menu holds run 1's four events: $(events "$work/two.log" | sed 's/^fe: hub //' | tr '\n' ';')"
else
  echo "run 2: FAILED: the hub menu's events:
$(events "$work/two.log")
run 1 left:
$(events "$work/out.log")"
fi
# The map's tiers as the pushed map lists them.
map=$(awk '/^fe: push FEHubMap.fng/ { p = 1; next } p && /^fe: map: tier / { print } p && /^fe: map: tier arrows/ { exit }' \
  "$work/two.log" | tr '\n' ';')
if [[ "$map" == *"fe: map: tier 3: 02 01;fe: map: tier 5: 04;"* ]]; then
  echo "run 2: the career map offers the won challenge and the fifth tier's race day"
else
  echo "run 2: FAILED: the map: $(grep '^fe: map: ' "$work/two.log" | tr '\n' ';')"
fi
# Run 3 (below) runs beside run 2's replay: run 2 again on the directory as
# run 2 found it, to be stopped inside the last sector run 2 wrote.
sectors=$(sed -n 's/^flash: \([0-9]*\) sectors written$/\1/p' "$work/two.log")
"$kerbline" --no-display --disc "$disc" --save "$work/save_three" --frames 3000 --trace-fe --pad-script "$resume" \
  --set NandStopAfterSector="${sectors:-0}" >"$work/three.log" 2>"$work/three.err" &
pid=$!
"$kerbline" --no-display --disc "$disc" --save "$work/save_two_replay" --trace-speech --replay "$work/two.jlg" \
  >"$work/two_replay.log" 2>&1
echo "run 2 replay status=$?"
a=$(grep "^frames:" "$work/two.log")
b=$(grep "^frames:" "$work/two_replay.log")
if cmp -s <(grep "checksums" "$work/two.log") <(grep "checksums" "$work/two_replay.log") && [ -n "$a" ] && [ "$a" = "$b" ]; then
  echo "run 2 replay: every frame in step"
else
  echo "run 2 replay: out of step"
fi

# ---- 3: run 2 again, the power cut inside its last save ------------------------------
state=
for _ in $(seq 1 6000); do
  state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)
  case "$state" in T | Z | '') break ;; esac
  sleep 0.25
done
if [ "$state" = "T" ]; then
  cp "$work/save_three/nand/C01" "$work/three_c01_at_the_cut"
  kill -KILL "$pid"
  # (The shell's own word on the killed job stays out of the test's output.)
  wait "$pid" 2>/dev/null
  echo "run 3: killed with status $? at $(grep -m1 '^nand: sector' "$work/three.err" | sed 's/; stopping.*//')"
  # Run 2's last save is the autosave its quit from the race day makes, before
  # the run leaves the race day for the map.
  [ "$(grep '^fe: ' "$work/three.log" | tail -n 1)" = "fe: WiiFEMemcardAutoSaveStateManager state 0" ] &&
    ! grep -q "^game: quit to the front end" "$work/three.log" &&
    echo "run 3: the cut came in the autosave the race day's quit made"
  [ -f "$work/save_three/nand/C01~" ] && echo "run 3: the last save's write was left unfinished"
else
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  echo "run 3: FAILED: the run never stopped inside a save (state '$state'): $(tail -n 3 "$work/three.err")"
fi
"$kerbline" --no-display --disc "$disc" --save "$work/save_three" --frames 1300 --trace-fe --pad-script "$resume" \
  >"$work/three_boot.log" 2>&1
echo "run 3 boot status=$?"
if [ "$(menu_line "$work/three_boot.log")" = "$(menu_line "$work/out.log")" ] &&
  ! grep -q "FEMemcardCreateStateManager" "$work/three_boot.log" &&
  cmp -s "$work/save_three/nand/C01" "$work/three_c01_at_the_cut" && [ ! -e "$work/save_three/nand/C01~" ]; then
  echo "run 3: the next boot loads the save before the cut whole, run 1's career, and clears the unfinished write"
else
  echo "run 3: FAILED: the boot after the cut: '$(menu_line "$work/three_boot.log")'"
fi
