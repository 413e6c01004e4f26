#!/usr/bin/env python3
"""Keeps the frame-timed walks' pad scripts in step with the game.

A walk's pad presses are frames, so when a disc or a race start changes how
long a load takes, the presses after it land on the wrong screen. Three
commands help put them back:

  frames LOG [REGEX]
      Each traced line of a run's log (one run with --trace-speech, which
      prints every frame's checksum line) with the frame it came in.

  align PAD --kerbline K --disc D [options] [-- ARGS...]
      Runs the game on the pad and moves each press that follows a long gap
      (a race, a movie: --gap frames without a press) to --offset frames
      after the first line matching --anchor since the press before it,
      shifting every later press alike; runs again until each such press is
      in place. The pad is rewritten in place; its comments stay.

  search PAD --from F --shifts K0..K1 --want WANT --kerbline K --disc D [-- ARGS...]
      Runs the pad with every press from frame F on shifted by each k in
      K0..K1, in parallel, and prints the shifts whose log matches WANT: a
      regular expression, or "count|REGEX|N" for exactly N matching lines.

ARGS after "--" are the game's own arguments for the walk's run (the pad,
the disc, a fresh save directory, --trace-fe and --trace-speech are added).
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile

FRAME_LINE = re.compile(r"^speech: frame (\d+) checksums")


def read_pad(path):
    """The pad's lines: (frame, rest) for a press, (None, text) for the rest."""
    out = []
    for line in open(path).read().split("\n"):
        m = re.match(r"^(\d+)( .*)$", line)
        out.append((int(m.group(1)), m.group(2)) if m else (None, line))
    if out and out[-1] == (None, ""):
        out.pop()
    return out


def write_pad(path, lines):
    with open(path, "w") as f:
        for frame, rest in lines:
            f.write(("%d%s" % (frame, rest) if frame is not None else rest) + "\n")


def shifted(lines, first, delta):
    return [(f + delta if f is not None and f >= first else f, r) for f, r in lines]


def traced(log):
    """(frame, line) for each line of the log after its first frame line."""
    frame = 0
    for line in open(log, errors="replace"):
        line = line.rstrip("\n")
        m = FRAME_LINE.match(line)
        if m:
            frame = int(m.group(1))
        else:
            yield frame, line


def run(args, pad, tag):
    work = tempfile.mkdtemp(prefix="pad_retime_%s_" % tag)
    save = os.path.join(work, "save")
    os.makedirs(save)
    log = os.path.join(work, "out.log")
    cmd = [args.kerbline, "--disc", args.disc, "--save", save, "--trace-fe", "--trace-speech",
           "--pad-script", pad] + args.game
    with open(log, "w") as out:
        subprocess.run(cmd, stdout=out, stderr=subprocess.STDOUT)
    return log


def cmd_frames(args):
    want = re.compile(args.regex) if args.regex else None
    for frame, line in traced(args.log):
        if want is None or want.search(line):
            print(frame, line)


def cmd_align(args):
    anchor = re.compile(args.anchor)
    for attempt in range(args.tries):
        lines = read_pad(args.pad)
        log = run(args, args.pad, "align")
        anchors = [f for f, line in traced(log) if anchor.search(line)]
        presses = [f for f, _ in lines if f is not None]
        moved = False
        previous = None
        for p in presses:
            if p < args.start or previous is None or p - previous < args.gap:
                previous = p
                continue
            after = [a for a in anchors if a > previous]
            if not after:
                # The presses from here on came before the race they follow
                # was over and may have ended the run: put them later, so the
                # next run shows the anchor, and try again.
                if attempt + 1 < args.tries:
                    print("align: no anchor after frame %d for the press at %d; every later press by +%d" %
                          (previous, p, args.gap))
                    write_pad(args.pad, shifted(lines, p, args.gap))
                    moved = True
                    break
                print("align: no anchor after frame %d for the press at %d (log %s)" % (previous, p, log))
                return 1
            want = after[0] + args.offset
            if want != p:
                print("align: press %d moves to %d (anchor at %d); every later press by %+d" %
                      (p, want, after[0], want - p))
                write_pad(args.pad, shifted(lines, p, want - p))
                moved = True
                break
            previous = p
        if not moved:
            print("align: every press after a gap sits %d frames after its anchor (log %s)" % (args.offset, log))
            return 0
    print("align: still moving after %d runs" % args.tries)
    return 1


def matches(log, want):
    text = open(log, errors="replace").read()
    if want.startswith("count|"):
        pattern, n = want[len("count|"):].rsplit("|", 1)
        return len(re.findall(pattern, text, re.M)) == int(n)
    return re.search(want, text, re.M) is not None


def cmd_search(args):
    k0, k1 = (int(x) for x in args.shifts.split(".."))
    lines = read_pad(args.pad)
    work = tempfile.mkdtemp(prefix="pad_search_")

    def one(k):
        pad = os.path.join(work, "shift_%d.pad" % k)
        write_pad(pad, shifted(lines, args.start, k))
        log = run(args, pad, "k%d" % k)
        return k, matches(log, args.want), log

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for k, ok, log in sorted(pool.map(one, range(k0, k1 + 1))):
            print("shift %+d: %s  %s" % (k, "match" if ok else "-", log))
    return 0


def main():
    argv = sys.argv[1:]
    game = []
    if "--" in argv:
        game = argv[argv.index("--") + 1:]
        argv = argv[:argv.index("--")]
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = p.add_subparsers(dest="cmd", required=True)
    f = sub.add_parser("frames")
    f.add_argument("log")
    f.add_argument("regex", nargs="?")
    for name in ("align", "search"):
        s = sub.add_parser(name)
        s.add_argument("pad")
        s.add_argument("--kerbline", required=True)
        s.add_argument("--disc", required=True)
        if name == "align":
            s.add_argument("--anchor", default=r"^fe: push FeEventMatchup\.fng")
            s.add_argument("--offset", type=int, default=43)
            s.add_argument("--gap", type=int, default=2000)
            s.add_argument("--start", type=int, default=0, help="leave the presses before this frame alone")
            s.add_argument("--tries", type=int, default=12)
        else:
            s.add_argument("--from", dest="start", type=int, required=True)
            s.add_argument("--shifts", required=True)
            s.add_argument("--want", required=True)
            s.add_argument("--jobs", type=int, default=8)
    args = p.parse_args(argv)
    args.game = game
    return {"frames": cmd_frames, "align": cmd_align, "search": cmd_search}[args.cmd](args)


if __name__ == "__main__":
    sys.exit(main())
