#!/usr/bin/python3
"""A hostile update server for the client's bounds tests.

Speaks just enough of the update protocol (a signed 32-bit big-endian body
length, then a type byte and the payload) to take the client's two frames,
then misbehaves as --mode says. Serves one connection, prints "PORT <n>" once
it listens, and ends when the client has gone.

  malformed     --count frames of --frame-bytes each whose byte count claims
                more than the body holds, then the latest version
  trickle       one byte every --pace seconds of a frame that never ends
  trickle-pieces  archive pieces of one byte every --pace seconds, never the last
  archive       --archive in --piece-size pieces; with --flood-bytes it then
                sends that much garbage, or less once a send stalls for
                --stall seconds (the client has stopped reading), and
                creates --flood-done
  zeros         --zero-bytes of zeros in --piece-size pieces, then a last
                empty piece
  close         closes without an answer
  error         a type 0 message whose text is --error-hex (UTF-8, in
                hexadecimal) repeated --error-repeat times
"""
import argparse
import os
import socket
import struct
import sys
import time

# The wire layout as the project's test update server writes and reads it.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from update_server import frame, read_frame, text_bytes  # noqa: E402


def piece(data, last):
    return frame(bytes([6]) + struct.pack(">I", len(data)) + data + bytes([1 if last else 0]))


def send_archive(args, conn):
    with open(args.archive, "rb") as archive:
        data = archive.read()
    pieces = [data[i:i + args.piece_size] for i in range(0, len(data), args.piece_size)] or [b""]
    for i, part in enumerate(pieces):
        conn.sendall(piece(part, i == len(pieces) - 1))
    if args.flood_bytes <= 0:
        return
    conn.settimeout(args.stall)
    junk = b"\x7f" * (1 << 20)
    sent = 0
    try:
        while sent < args.flood_bytes:
            conn.sendall(junk)
            sent += len(junk)
    except (socket.timeout, OSError):
        pass
    with open(args.flood_done, "w") as done:
        done.write("%d\n" % sent)


def serve(args, conn):
    for _ in range(2):
        if read_frame(conn) is None:
            return
    if args.mode == "close":
        return
    if args.mode == "malformed":
        body = bytes([6]) + struct.pack(">I", 0x7ffffff0) + b"\xab" * (args.frame_bytes - 5)
        for _ in range(args.count):
            conn.sendall(frame(body))
        conn.sendall(frame(bytes([5]) + struct.pack(">iiii", 3, 0, 0, 1)))
    elif args.mode == "trickle":
        conn.sendall(struct.pack(">i", 1000))
        while True:
            conn.sendall(b"\x05")
            time.sleep(args.pace)
    elif args.mode == "trickle-pieces":
        while True:
            conn.sendall(piece(b"x", False))
            time.sleep(args.pace)
    elif args.mode == "archive":
        send_archive(args, conn)
    elif args.mode == "error":
        text = bytes.fromhex(args.error_hex).decode("utf-8") * args.error_repeat
        conn.sendall(frame(bytes([0]) + text_bytes(text)))
    elif args.mode == "zeros":
        zeros = bytes(args.piece_size)
        for _ in range(args.zero_bytes // args.piece_size):
            conn.sendall(piece(zeros, False))
        conn.sendall(piece(b"", True))
    # Until the client goes (or the test ends us).
    conn.settimeout(None)
    while conn.recv(65536):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", required=True)
    parser.add_argument("--count", type=int, default=8)
    parser.add_argument("--frame-bytes", type=int, default=1 << 20)
    parser.add_argument("--pace", type=float, default=0.1)
    parser.add_argument("--archive", default="")
    parser.add_argument("--piece-size", type=int, default=65536)
    parser.add_argument("--flood-bytes", type=int, default=0)
    parser.add_argument("--stall", type=float, default=2.0)
    parser.add_argument("--flood-done", default="")
    parser.add_argument("--zero-bytes", type=int, default=0)
    parser.add_argument("--error-hex", default="")
    parser.add_argument("--error-repeat", type=int, default=1)
    args = parser.parse_args()

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print("PORT %d" % server.getsockname()[1], flush=True)
    conn, _ = server.accept()
    with conn:
        try:
            serve(args, conn)
        except OSError:
            pass  # the client dropped the connection
    return 0


if __name__ == "__main__":
    sys.exit(main())
