#!/usr/bin/python3
"""Waits until an X window (or the whole screen) is drawn, then leaves its
xwd picture in OUT: a picture counts as drawn once a sample grid holds at
least eight distinct colours, as xwd_to_png.py asks of a saved picture.
A window that is mapped is not yet painted, least of all on a loaded machine,
so a picture taken a fixed time after it appears may still be blank.

    wait_painted.py [--window ID] [--timeout SECONDS] OUT.xwd

Exits 1, saying so, when the limit passes with the picture still blank.
"""
import argparse
import struct
import subprocess
import sys
import time


def distinct_colours(data):
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    bits_per_pixel, bytes_per_line, ncolors = header[11], header[12], header[19]
    if bits_per_pixel not in (24, 32):
        sys.exit(f"unexpected xwd pixel size {bits_per_pixel}")
    step = bits_per_pixel // 8
    start = header_size + ncolors * 12
    colours = set()
    for y in range(0, height, 8):
        row = start + y * bytes_per_line
        for x in range(0, width, 8):
            colours.add(data[row + x * step: row + x * step + 3])
    return len(colours)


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
            seen = distinct_colours(shot.stdout)
            if seen >= 8:
                with open(args.out, "wb") as out:
                    out.write(shot.stdout)
                return 0
        if time.monotonic() > deadline:
            print(f"still blank after {args.timeout:.0f} s ({seen} distinct colours sampled)", file=sys.stderr)
            return 1
        # A poll interval, not a wait for anything.
        time.sleep(0.1)


sys.exit(main())
