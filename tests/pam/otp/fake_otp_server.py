#!/usr/bin/python3
"""A stand-in for the authentication server in the OTP logon tests.

Listens on 127.0.0.1 (a free port, printed as "PORT <n>" on standard
output), over HTTP or, with --cert/--key, HTTPS. Every request is appended to
the request log as one JSON line: method, path, Content-Type and the body
text. Replies come from the script file, a JSON object that maps an endpoint
(the request path after --api-path) to one reply or to a list of replies
taken in turn (the last one repeats). The script is read again whenever its
content changes, which restarts the turns. A reply is an object:

  {"status": 200, "json": {...}}   a JSON body (status defaults to 200)
  {"status": 200, "raw": "text"}   a body as given, e.g. no JSON at all
  {"delay": 1.5, ...}              waits that many seconds first
  {"silent": true}                 accepts and never answers
  {"close": true}                  closes the connection without an answer
  {"when": {...}, "then": reply, "else": reply}
                                   "then" when every member of "when" equals
                                   the request body's, else "else": a server
                                   that judges the code or knows the user

A path that the script does not name gets 404.
"""
import argparse
import json
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Script:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.text = None
        self.replies = {}
        self.turns = {}

    def _reload(self):
        try:
            with open(self.path, encoding="utf-8") as f:
                text = f.read()
        except FileNotFoundError:
            text = "{}"
        if text != self.text:
            self.text = text
            self.replies = json.loads(text) if text.strip() else {}
            self.turns = {}

    def next_reply(self, endpoint, body):
        with self.lock:
            self._reload()
            entry = self.replies.get(endpoint)
            if entry is None:
                return None
            if isinstance(entry, list):
                turn = self.turns.get(endpoint, 0)
                self.turns[endpoint] = turn + 1
                entry = entry[min(turn, len(entry) - 1)]
            return resolve(entry, body)


def parse_body(text):
    try:
        return json.loads(text)
    except ValueError:
        return None


def resolve(reply, body):
    while "when" in reply:
        matches = isinstance(body, dict) and all(body.get(k) == v for k, v in reply["when"].items())
        reply = reply["then"] if matches else reply["else"]
    return reply


class RequestLog:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()

    def append(self, record):
        with self.lock, open(self.path, "a", encoding="utf-8") as f:
            f.write(json.dumps(record, ensure_ascii=False) + "\n")


def make_handler(script, log, api_path):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *args):
            pass

        def _send(self, status, body, content_type):
            data = body.encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def _handle(self):
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length).decode("utf-8", "replace")
            log.append({"method": self.command, "path": self.path,
                        "content_type": self.headers.get("Content-Type"), "body": body})
            endpoint = self.path[len(api_path):] if self.path.startswith(api_path) else None
            reply = script.next_reply(endpoint, parse_body(body)) if endpoint is not None else None
            if reply is None:
                self._send(404, json.dumps({"Result": -1, "ErrorId": "E_NOT_SCRIPTED"}), "application/json")
                return
            time.sleep(reply.get("delay", 0))
            if reply.get("silent"):
                while True:
                    time.sleep(3600)
            if reply.get("close"):
                self.close_connection = True
                return
            status = reply.get("status", 200)
            if "raw" in reply:
                self._send(status, reply["raw"], "text/plain")
            else:
                self._send(status, json.dumps(reply.get("json", {}), ensure_ascii=False), "application/json")

        do_POST = _handle
        do_GET = _handle
        do_PUT = _handle

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--api-path", default="")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()

    server = ThreadingHTTPServer(("127.0.0.1", 0),
                                 make_handler(Script(args.script), RequestLog(args.log), args.api_path))
    server.daemon_threads = True
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
