#!/usr/bin/env python3
"""Loopback media server for the player tests.

Serves the files of one folder with HTTP Range support (the player seeks in
on-demand files). Extra routes:
  /stall/<name>   sends the first 64 KiB of <name>, then keeps the connection open silently
  /headers        the request headers of the most recent media request, as JSON
Prints the port it listens on as the first line of stdout.
"""
import http.server
import json
import os
import socketserver
import sys
import threading
import time

ROOT = os.path.abspath(sys.argv[1])
LAST_HEADERS = {}
LOCK = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *args):
        pass

    def _file(self, name):
        path = os.path.abspath(os.path.join(ROOT, name))
        if not path.startswith(ROOT + os.sep) or not os.path.isfile(path):
            return None
        return path

    def _content_type(self, path):
        if path.endswith(".m3u8"):
            return "application/vnd.apple.mpegurl"
        if path.endswith(".ts"):
            return "video/mp2t"
        if path.endswith(".mkv"):
            return "video/x-matroska"
        if path.endswith(".mp4"):
            return "video/mp4"
        return "application/octet-stream"

    def do_HEAD(self):
        self.do_GET(head=True)

    def do_GET(self, head=False):
        route = self.path.split("?", 1)[0]
        if route == "/headers":
            with LOCK:
                body = json.dumps(LAST_HEADERS).encode()
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        with LOCK:
            LAST_HEADERS.clear()
            LAST_HEADERS.update({k: v for k, v in self.headers.items()})
        if route.startswith("/stall/"):
            path = self._file(route[len("/stall/"):])
            if not path:
                self.send_error(404)
                return
            self.send_response(200)
            self.send_header("Content-Type", self._content_type(path))
            self.send_header("Connection", "close")
            self.end_headers()
            with open(path, "rb") as f:
                self.wfile.write(f.read(64 * 1024))
            self.wfile.flush()
            time.sleep(120)
            return
        path = self._file(route.lstrip("/"))
        if not path:
            self.send_error(404)
            return
        size = os.path.getsize(path)
        start, end = 0, size - 1
        rng = self.headers.get("Range")
        status = 200
        if rng and rng.startswith("bytes="):
            a, _, b = rng[6:].partition("-")
            if a:
                start = int(a)
                end = int(b) if b else size - 1
            else:
                start = max(0, size - int(b))
            end = min(end, size - 1)
            if start >= size:
                self.send_response(416)
                self.send_header("Content-Range", "bytes */%d" % size)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            status = 206
        self.send_response(status)
        self.send_header("Content-Type", self._content_type(path))
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Content-Length", str(end - start + 1))
        if status == 206:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, end, size))
        self.end_headers()
        if head:
            return
        with open(path, "rb") as f:
            f.seek(start)
            left = end - start + 1
            try:
                while left > 0:
                    chunk = f.read(min(65536, left))
                    if not chunk:
                        break
                    self.wfile.write(chunk)
                    left -= len(chunk)
            except (BrokenPipeError, ConnectionResetError):
                pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # players drop connections when they seek or stop


if __name__ == "__main__":
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()
