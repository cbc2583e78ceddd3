#!/usr/bin/python3
"""Converts an xwd picture of a TrueColor screen (24 or 32 bits per pixel,
least significant byte first) to PNG and fails when it is blank: fewer than
eight distinct colours in a sample grid (wait_painted.py waits for that).

    xwd_to_png.py SCREEN.xwd OUT.png
"""
import struct
import sys
import zlib


MIN_COLOURS = 8


def read_header(data):
    header = struct.unpack(">25I", data[:100])
    header_size, width, height = header[0], header[4], header[5]
    bits_per_pixel, bytes_per_line, ncolors = header[11], header[12], header[19]
    if bits_per_pixel not in (24, 32):
        sys.exit(f"unexpected xwd pixel size {bits_per_pixel}")
    return width, height, bits_per_pixel // 8, bytes_per_line, header_size + ncolors * 12


def sampled_colours(data):
    """The colours on a grid of every eighth pixel of every eighth row."""
    width, height, step, bytes_per_line, start = read_header(data)
    colours = set()
    for y in range(0, height, 8):
        row = start + y * bytes_per_line
        colours.update(data[row + x * step: row + x * step + 3] for x in range(0, width, 8))
    return colours


def read_xwd(path):
    data = open(path, "rb").read()
    width, height, step, bytes_per_line, start = read_header(data)
    rows = []
    for y in range(height):
        row = data[start + y * bytes_per_line: start + y * bytes_per_line + width * step]
        rows.append(bytes(c for i in range(0, width * step, step) for c in (row[i + 2], row[i + 1], row[i])))
    return width, height, rows


def write_png(path, width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    raw = b"".join(b"\0" + row for row in rows)
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))
    open(path, "wb").write(png)


def main():
    width, height, rows = read_xwd(sys.argv[1])
    write_png(sys.argv[2], width, height, rows)
    colours = sampled_colours(open(sys.argv[1], "rb").read())
    print(f"{len(colours)} distinct colours sampled; picture in {sys.argv[2]}")
    if len(colours) < MIN_COLOURS:
        sys.exit("the screen is blank")


if __name__ == "__main__":
    main()
