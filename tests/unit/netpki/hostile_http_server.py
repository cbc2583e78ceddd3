#!/usr/bin/python3
"""A loopback HTTP server that misbehaves on purpose, for the tests of the
root certificate download. The first path segment picks the behaviour:

  /flood/...    200, chunked, no length: 64 KiB chunks until the client
                leaves or FLOOD_LIMIT bytes are sent (the limit only keeps a
                broken client from eating the machine)
  /trickle/...  200 announcing 4096 bytes, then one byte a second
  /short/...    200 announcing 1 MiB + 1 bytes, sends 100, then holds
  /stall/...    200 announcing 1000 bytes, sends 10, then holds
  /loop/...     302 to the very same URL, every time
  /file/NAME/...  200 with the bytes of NAME in the directory named on the
                command line
  /stats        the counters below, once every other connection has ended:
                "requests N" (requests before this one) and "sent N" (body
                bytes written to clients)

Prints "port N" once listening and "request PATH" as each request (but
/stats) arrives. Runs until killed.
"""

import os
import socketserver
import sys
import threading
import time

FLOOD_LIMIT = 256 * 1024 * 1024
CHUNK = 64 * 1024

state = threading.Condition()
counters = {"requests": 0, "sent": 0, "active": 0}
served_dir = sys.argv[1] if len(sys.argv) > 1 else None


def count_sent(n):
    with state:
        counters["sent"] += n


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        request_line = self.rfile.readline().decode("latin-1")
        while self.rfile.readline() not in (b"\r\n", b"\n", b""):
            pass
        parts = request_line.split()
        path = parts[1] if len(parts) > 1 else "/"
        if path == "/stats":
            self.stats()
            return
        with state:
            counters["requests"] += 1
            counters["active"] += 1
        print("request %s" % path, flush=True)
        try:
            self.serve(path)
        except (BrokenPipeError, ConnectionResetError):
            pass
        finally:
            with state:
                counters["active"] -= 1
                state.notify_all()

    def send(self, data, body=True):
        self.wfile.write(data)
        self.wfile.flush()
        if body:
            count_sent(len(data))

    def head(self, status, headers):
        text = "HTTP/1.1 %s\r\n" % status
        for name, value in headers:
            text += "%s: %s\r\n" % (name, value)
        self.send((text + "\r\n").encode("latin-1"), body=False)

    def hold(self):
        # Keeps the connection open until the client leaves.
        self.connection.settimeout(None)
        while self.connection.recv(4096):
            pass

    def serve(self, path):
        kind = path.strip("/").split("/")[0]
        if kind == "flood":
            self.head("200 OK", [("Content-Type", "application/x-x509-ca-cert"), ("Transfer-Encoding", "chunked")])
            chunk = b"%x\r\n" % CHUNK + b"A" * CHUNK + b"\r\n"
            sent = 0
            while sent < FLOOD_LIMIT:
                self.send(chunk)
                sent += CHUNK
            self.send(b"0\r\n\r\n", body=False)
        elif kind == "trickle":
            self.head("200 OK", [("Content-Length", "4096")])
            for _ in range(4096):
                self.send(b"A")
                time.sleep(1)
        elif kind == "short":
            self.head("200 OK", [("Content-Length", str(1024 * 1024 + 1))])
            self.send(b"A" * 100)
            self.hold()
        elif kind == "stall":
            self.head("200 OK", [("Content-Length", "1000")])
            self.send(b"A" * 10)
            self.hold()
        elif kind == "loop":
            self.head("302 Found", [("Location", path), ("Content-Length", "0"), ("Connection", "close")])
        elif kind == "file" and served_dir:
            name = os.path.basename(path.strip("/").split("/")[1])
            with open(os.path.join(served_dir, name), "rb") as f:
                body = f.read()
            self.head("200 OK", [("Content-Length", str(len(body))), ("Connection", "close")])
            self.send(body)
        else:
            self.head("404 Not Found", [("Content-Length", "0"), ("Connection", "close")])

    def stats(self):
        with state:
            state.wait_for(lambda: counters["active"] == 0, timeout=120)
            text = "requests %d\nsent %d\n" % (counters["requests"], counters["sent"])
        body = text.encode()
        self.head("200 OK", [("Content-Length", str(len(body))), ("Connection", "close")])
        self.send(body, body=False)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print("port %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
