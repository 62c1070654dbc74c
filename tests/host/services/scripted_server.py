#!/usr/bin/env python3
"""A scripted HTTP server on loopback for the services tests.

Prints "PORT <n>" once it listens. Routes are set with PUT /__routes (a JSON object mapping
"METHOD /path" or "* /path" to {"status", "body", "headers", "file", "hang", "pause_after_headers",
"filler", "gzip_zeros", "trickle"}),
every other request is answered from them (404 when none matches) and logged; GET /__log gives the
log as JSON and DELETE /__log clears it.
"""
import base64
import gzip
import json
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

routes = {}
log = []
lock = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True  # headers and body go in two writes

    def log_message(self, *args):
        pass

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def send(self, status, body, headers=None):
        self.send_response(status)
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def control(self, body):
        global routes
        if self.command == "PUT" and self.path == "/__routes":
            with lock:
                routes = json.loads(body)
            return self.send(200, b"{}")
        if self.path == "/__log":
            with lock:
                if self.command == "DELETE":
                    log.clear()
                    return self.send(200, b"[]")
                return self.send(200, json.dumps(log).encode(), {"Content-Type": "application/json"})
        return self.send(404, b"")

    def handle_any(self):
        body = self.read_body()
        if self.path.startswith("/__"):
            return self.control(body)
        with lock:
            log.append({
                "method": self.command,
                "path": self.path,
                "headers": {k.lower(): v for k, v in self.headers.items()},
                "body": base64.b64encode(body).decode(),
            })
            route = routes.get(self.command + " " + self.path) or routes.get("* " + self.path)
        if route is None:
            return self.send(404, b"")
        if route.get("hang"):
            time.sleep(route["hang"])
            self.close_connection = True
            return
        if "filler" in route:
            return self.send_filler(route["filler"])
        if "trickle" in route:
            return self.send_trickle(*route["trickle"])
        if "gzip_zeros" in route:
            payload = gzip.compress(bytes(route["gzip_zeros"]), 1)
            return self.send(200, payload, {"Content-Encoding": "gzip"})
        if "file" in route:
            with open(route["file"], "rb") as f:
                payload = f.read()
        else:
            payload = route.get("body", "").encode()
        if route.get("pause_after_headers"):
            self.send_response(route.get("status", 200))
            self.send_header("Content-Length", str(len(payload)))
            self.end_headers()
            self.wfile.flush()
            time.sleep(route["pause_after_headers"])
            self.wfile.write(payload)
            return
        self.send(route.get("status", 200), payload, route.get("headers"))

    def send_filler(self, size):
        """A body of `size` bytes of "x", written in pieces (never whole in this process)."""
        self.send_response(200)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        piece = b"x" * 65536
        try:
            while size > 0:
                self.wfile.write(piece[:size])
                size -= len(piece)
        except OSError:
            self.close_connection = True

    def send_trickle(self, pieces, interval):
        """One byte every `interval` seconds: never silent for long, never done soon."""
        self.send_response(200)
        self.send_header("Content-Length", str(pieces))
        self.end_headers()
        try:
            for _ in range(pieces):
                self.wfile.write(b"t")
                self.wfile.flush()
                time.sleep(interval)
        except OSError:
            self.close_connection = True

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = do_OPTIONS = handle_any
    do_PROPFIND = do_REPORT = handle_any


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("PORT", server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
