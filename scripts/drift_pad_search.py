#!/usr/bin/env python3
"""Finds a pad script that drives the sample drift race as a player who drifts.

The driven drift test (tests/scenes/pad/drift_driven.pad) holds each bend
of the race in a slide. Its presses depend on the car's physics: when they
change, the old presses spin the car or put it off the road. This search
finds new ones the way a player would learn them, half a second at a time:

  drift_pad_search.py PAD --kerbline K [--disc D] [--from F] [--to T] [--step N]
                      [--ahead N] [--back N] [--weight W] [--jobs N] [--out OUT] [--work DIR]

It keeps PAD's presses before frame F (its comments too) and from there
tries, every --step frames, each of a few inputs a driver uses (the gas with
the stick in one of five places, a hand-brake flick to either side, a lift,
a dab of the brake), each held --ahead frames, and keeps the one whose
stretch reads best in the drift score's own updates (--trace-rumble prints
one a tick: slip, speed, the drift section, the racing band): never off
the band nor spun to a stop, then the most ticks slid at 10 to 45 degrees inside a drift
section, then the most of the race covered. Where every input leaves the
band, it steps back up to --back steps and takes the next best input there;
past that it keeps the one that reads best. It stops at frame T
or once the player's finish is traced, and writes the pad to OUT (PAD by
default). Its choices are only a search's: confirm the pad with the test
(ctest -R kerbline_drift_race_driven_by_a_player).
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

UPDATE = re.compile(r"^drift update: slip ([-\d.]+) deg, speed ([\d.]+) m/s, in section (\d), off track (\d), "
                    r"wheels on the band \d+ of \d+, race ([\d.]+) %, drifting (\d)$", re.M)
FINISHED = "race script: finished in "

# The inputs tried at each step: the pad's own buttons (A the gas, B the hand
# brake, Z the brake) and the stick's sideways place.
CANDIDATES = ["0 buttons=A stick=%s,0" % x for x in ("-1", "-0.5", "0", "0.5", "1")] + \
             ["0 buttons=A+B stick=1,0", "0 buttons=A+B stick=-1,0", "0 buttons=none stick=0,0", "0 buttons=Z stick=0,0"]


def read_pad(path):
    """The pad's comment lines and its presses as (frame, rest)."""
    comments, presses = [], []
    for line in open(path).read().splitlines():
        m = re.match(r"^(\d+) (.*)$", line)
        if m:
            presses.append((int(m.group(1)), m.group(2)))
        else:
            comments.append(line)
    return comments, presses


def write_pad(path, comments, presses):
    """The pad, a press that repeats the one before it left out."""
    with open(path, "w") as f:
        for c in comments:
            f.write(c + "\n")
        last = None
        for frame, rest in presses:
            if rest != last:
                f.write("%d %s\n" % (frame, rest))
            last = rest


def run(args, comments, presses, frames, workdir, tag):
    """The drift score's updates of a run of `frames` frames, and whether the player finished."""
    pad = os.path.join(workdir, "pad_%s.pad" % tag)
    write_pad(pad, comments, presses)
    save = os.path.join(workdir, "save_%s" % tag)
    shutil.rmtree(save, ignore_errors=True)  # every run starts from no save, as the test's
    cmd = [args.kerbline, "--no-display", "--save", save, "--skip-fe", "--set", "SkipFERaceID=1_6_1", "--set",
           "SkipFENumAICars=5", "--pad-script", pad, "--trace-rumble", "--frames", str(frames)]
    if args.disc:
        cmd[1:1] = ["--disc", args.disc]
    out = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout
    updates = [(float(s), float(v), int(sec), int(off), float(race), int(d)) for s, v, sec, off, race, d in
               UPDATE.findall(out)]
    if frames > 600 and not updates:
        sys.exit("the run traced no drift score update:\n" + out[-2000:])
    return updates, FINISHED in out


def score(updates, ahead, start_race, weight=50.0):
    """How well the last `ahead` ticks drove: (kept the band, slid ticks + progress)."""
    stretch = updates[-ahead:]
    if not stretch:
        return (0, -1e9)
    # A stretch that ends spun to a stop keeps the band but loses the race:
    # it counts as leaving it, so the search steps back from it.
    kept = all(off == 0 for _, _, _, off, _, _ in stretch) and stretch[-1][1] > 8.0
    slid = sum(1 for slip, _, sec, _, _, d in stretch if sec and d and 10.0 <= abs(slip) <= 45.0)
    covered = stretch[-1][4] - start_race
    if covered < -50.0:  # a lap completed: the race's share runs on from the lap's
        covered += 100.0
    moving = 0 if stretch[-1][1] > 8.0 else -100
    return (1 if kept else 0, slid + weight * covered + moving)


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("pad")
    p.add_argument("--kerbline", required=True)
    p.add_argument("--disc", default="")
    p.add_argument("--from", dest="start", type=int, default=880)
    p.add_argument("--to", type=int, default=6200)
    p.add_argument("--step", type=int, default=25)
    p.add_argument("--ahead", type=int, default=90)
    p.add_argument("--jobs", type=int, default=6)
    p.add_argument("--weight", type=float, default=50.0, help="a percent of the race covered against a tick slid")
    p.add_argument("--back", type=int, default=6, help="steps the search may go back where no input keeps the band")
    p.add_argument("--out", default="")
    p.add_argument("--work", default=None, help="where the runs' pads and saves go (a new folder in it)")
    args = p.parse_args()
    comments, presses = read_pad(args.pad)
    kept = [(f, r) for f, r in presses if f < args.start]
    workdir = tempfile.mkdtemp(prefix="drift_pad_search_", dir=args.work)
    # The choices made, each with the stretches it kept the band in that were
    # not yet tried: where no input keeps the band, the search steps back
    # (at most --back steps) and takes the next best input there.
    steps = []  # (frame, presses before it, untried inputs that kept the band, best first)
    t = args.start
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        while t < args.to:
            base, finished = run(args, comments, kept, t, workdir, "base")
            if finished:
                break
            start_race = base[-1][4] if base else 0.0
            jobs = {pool.submit(run, args, comments, kept + [(t, c)], t + args.ahead, workdir, str(i)): c
                    for i, c in enumerate(CANDIDATES)}
            results = sorted(((score(j.result()[0], args.ahead, start_race, args.weight), jobs[j]) for j in jobs),
                             reverse=True)
            good = [c for sc, c in results if sc[0] == 1]
            if not good:
                back = [s for s in steps[-args.back:] if s[2]]
                if back:
                    frame, before, untried = back[-1]
                    steps = steps[:steps.index(back[-1]) + 1]
                    choice = untried.pop(0)
                    kept = before + [(frame, choice)]
                    print("frame %d: no input keeps the band; back to frame %d: %s" % (t, frame, choice), flush=True)
                    t = frame + args.step
                    continue
                good = [results[0][1]]
            choice = good[0]
            steps.append((t, list(kept), good[1:]))
            kept = kept + [(t, choice)]
            best = dict((c, sc) for sc, c in results)[choice]
            print("frame %d: %s (kept the band %d, %.1f)" % (t, choice, best[0], best[1]), flush=True)
            t += args.step
    write_pad(args.out or args.pad, comments, kept)
    print("wrote %s: %d presses" % (args.out or args.pad, len(kept)))


if __name__ == "__main__":
    sys.exit(main())
