#!/usr/bin/python3
"""The project's test update server: speaks the update protocol on TCP.

Written from the wire layout alone (big-endian; a signed 32-bit body length,
then a signed type byte and the payload), so that it checks the client's
encoding rather than sharing it. Serves one connection at a time, for ever or
for --connections of them, and prints "PORT <n>" once it listens.

Each received frame is appended to --record as "<type> <hex of body>".
--mode picks how the server answers the request:
  normal       the answer the request asks for
  error        a type 0 message carrying --error-text
  close        closes the connection without an answer
  wrong-type   answers every request with a list (type 7)
  silent       reads the request and never answers (until the client closes)
  bad-length   a frame whose length field is --bad-length
  dropped      first a frame of an unknown type (99), then the normal answer
  partial      the first frame of the normal answer only, then closes
"""
import argparse
import socket
import struct
import sys


def frame(body):
    return struct.pack(">i", len(body)) + body


def version_bytes(text):
    return struct.pack(">iiii", *[int(part) for part in text.split(".")])


def text_bytes(text):
    data = text.encode("utf-16-be")
    return struct.pack(">I", len(data)) + data


def read_exact(conn, count):
    data = b""
    while len(data) < count:
        more = conn.recv(count - len(data))
        if not more:
            return None
        data += more
    return data


def read_frame(conn):
    header = read_exact(conn, 4)
    if header is None:
        return None
    (length,) = struct.unpack(">i", header)
    return read_exact(conn, length)


def answer(args, request):
    kind = request[0]
    if kind == 2:
        return [frame(bytes([5]) + version_bytes(args.latest))]
    if kind == 4:
        versions = [v for v in args.versions.split(",") if v]
        return [frame(bytes([7]) + struct.pack(">I", len(versions)) + b"".join(version_bytes(v) for v in versions))]
    if kind == 3:
        with open(args.archive, "rb") as archive:
            data = archive.read()
        pieces = [data[i:i + args.piece_size] for i in range(0, len(data), args.piece_size)] or [b""]
        return [frame(bytes([6]) + struct.pack(">I", len(piece)) + piece + bytes([i == len(pieces) - 1]))
                for i, piece in enumerate(pieces)]
    return [frame(bytes([0]) + text_bytes("unexpected request"))]


def record(args, body):
    if args.record:
        with open(args.record, "a") as out:
            out.write("%d %s\n" % (body[0], body.hex()))


def serve(args, conn):
    hello = read_frame(conn)
    if hello is None:
        return
    record(args, hello)
    request = read_frame(conn)
    if request is None:
        return
    record(args, request)
    if args.mode == "close":
        return
    if args.mode == "silent":
        # Says nothing until the client gives up and closes, or --silence
        # passes.
        conn.settimeout(args.silence)
        try:
            while conn.recv(4096):
                pass
        except OSError:
            pass
        return
    if args.mode == "error":
        conn.sendall(frame(bytes([0]) + text_bytes(args.error_text)))
    elif args.mode == "wrong-type":
        conn.sendall(frame(bytes([7]) + struct.pack(">I", 0)))
    elif args.mode == "bad-length":
        conn.sendall(struct.pack(">i", args.bad_length) + b"\x05" * 16)
    elif args.mode == "partial":
        conn.sendall(answer(args, request)[0])
        return
    else:
        if args.mode == "dropped":
            conn.sendall(frame(bytes([99, 1, 2, 3])))
        for out in answer(args, request):
            conn.sendall(out)
    # The client closes after its result; wait for that (or for anything it
    # still sends, such as an error report) before closing our side.
    conn.settimeout(args.linger)
    try:
        while True:
            body = read_frame(conn)
            if body is None:
                break
            record(args, body)
    except OSError:
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=13131)
    parser.add_argument("--mode", default="normal")
    parser.add_argument("--latest", default="2.0.2.0")
    parser.add_argument("--versions", default="2.0.1.81,2.0.2.0")
    parser.add_argument("--archive", default="")
    parser.add_argument("--piece-size", type=int, default=65536)
    parser.add_argument("--error-text", default="")
    parser.add_argument("--bad-length", type=int, default=0)
    parser.add_argument("--record", default="")
    parser.add_argument("--connections", type=int, default=0)
    parser.add_argument("--silence", type=float, default=30.0)
    parser.add_argument("--linger", type=float, default=10.0)
    args = parser.parse_args()

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind((args.host, args.port))
    server.listen(4)
    print("PORT %d" % server.getsockname()[1], flush=True)
    served = 0
    while args.connections == 0 or served < args.connections:
        conn, _ = server.accept()
        with conn:
            try:
                serve(args, conn)
            except OSError:
                pass  # the client dropped the connection: the next one
        served += 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
