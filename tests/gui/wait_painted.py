#!/usr/bin/python3
"""Waits until an X window (or the whole screen) is drawn, then leaves its
xwd picture in OUT: a picture counts as drawn once it is not blank by
xwd_to_png.py's measure.
A window that is mapped is not yet painted, least of all on a loaded machine,
so a picture taken a fixed time after it appears may still be blank.

    wait_painted.py [--window ID] [--timeout SECONDS] OUT.xwd

Exits 1, saying so, when the limit passes with the picture still blank.
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xwd_to_png import MIN_COLOURS, sampled_colours  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--window", default="")
    parser.add_argument("--timeout", type=float, default=120.0)
    parser.add_argument("out")
    args = parser.parse_args()
    command = ["xwd", "-silent"] + (["-id", args.window] if args.window else ["-root"])
    deadline = time.monotonic() + args.timeout
    seen = 0
    while True:
        shot = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        if shot.returncode == 0 and len(shot.stdout) > 100:
            seen = len(sampled_colours(shot.stdout))
            if seen >= MIN_COLOURS:
                with open(args.out, "wb") as out:
                    out.write(shot.stdout)
                return 0
        if time.monotonic() > deadline:
            print(f"still blank after {args.timeout:.0f} s ({seen} distinct colours sampled)", file=sys.stderr)
            return 1
        # A poll interval, not a wait for anything.
        time.sleep(0.1)


sys.exit(main())
