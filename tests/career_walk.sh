#!/usr/bin/env bash
# A new player's first session, undrawn, on an empty save directory with the
# memory card on (career_walk.pad): the boot and its movies, the profile made
# on the splash's notices, the main menu's new career with its intro movie
# and the opening race the new-career set-up runs, the rewards page back to
# the main menu; then the career row's continue (the opening race has ended
# the career's opening flow, so it is offered) into the career map, which
# autosaves on its first visit; the first challenge's race day, its grip race
# raced to the finish with its count, results, celebration and cards, the
# race day's autosave on its way back to the map. Then the map's stick to the
# fifth tier's race day, a challenge of one event of each discipline raced in
# its preset cars: its grip race, speed race, drag race and drift, each from
# the hub menu to its results and back; the race day quit from its menu,
# saved, to the main menu and the game quit from the Home-button menu, which
# saves the career. Each race's results rank its racers by its discipline's
# rule: the grip and speed races by time, the drift by points, the drag
# race's pairs by time with the player's place in the race day counting the
# quicker racers; the capture, replayed on an empty save directory, gives
# every frame's checksums again.
# Usage: career_walk.sh KERBLINE DISC WORKDIR PADSCRIPT
set -u
kerbline=$1
disc=$2
work=$3/career_walk
pad=$4
rm -rf "$work"
mkdir -p "$work/save" "$work/save_replay"
# The quit ends the run well before this; --frames only stops a run gone astray.
frames=60000
"$kerbline" --no-display --disc "$disc" --save "$work/save" --set AIControlPlayerCar=1 --frames $frames \
  --trace-fe --trace-speech --pad-script "$pad" --capture "$work/one.jlg" --audio-out "$work/a.wav" >"$work/out.log" 2>&1
echo "status=$?"
grep -E "^fe: (push (Splash|FeMainMenu|FEHubMap|FEHubOnline|FeEventMatchup)\.fng|movie |FEMainStateManager state [34]$|WiiFEMemcardAutoSaveStateManager state 0|celebration:|map: hub [0-9]+ selected)|^boot flow: movie [A-Za-z_]+$|^script: (hub script: (the race day opens|event [0-9] starts|event over|back to the hub)|race script: (event [0-9_]+ (enters initial|started by its hub)|countdown|go|finished in .*|race-day results|post-race))$|^game: quit to the front end|^save: career saved" \
  "$work/out.log"
last=$(grep "^frames:" "$work/out.log")
echo "run: ${last%%;*}"
KL_TEST_SCRIPTS="$(dirname "$0")" PYTHONDONTWRITEBYTECODE=1 python3 - "$work/out.log" "$frames" <<'PY'
import re, sys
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
    rows = re.findall(r"^fe: matchup row \d+: (.*)$", part, re.M)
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
PY
# The replay, on an empty save directory: every frame's input-log checksums as the run had them.
"$kerbline" --no-display --disc "$disc" --save "$work/save_replay" --trace-speech --replay "$work/one.jlg" \
  >"$work/replay.log" 2>&1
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
