#!/usr/bin/env python3
"""An HTTP origin in a process of its own, for tests.

    python3 http_origin.py --dir DIR

Serves the files of DIR as a plain static server does (HTTP/1.0: Content-Length, one request per
connection, closed after the answer) on 127.0.0.1, under /endless/ a 200 answer whose body
never ends (an M3U text repeated until the client goes away), under /drip/ a 200 playlist
that never ends either but comes one byte at a time, one every ?every=MS (default 1000 ms).
/big/FRAMING/N answers N bytes as fast as the client takes them, framed by a Content-Length
(FRAMING "length"), by the close of the connection ("close") or in HTTP/1.1 chunks ("chunked").
Prints "port N" once it listens, then serves until killed or until its standard input closes
(the test that started it is gone, even when it crashed).
"""
import argparse
import functools
import http.server
import os
import sys
import threading
import time
import urllib.parse

BIG_BLOCK = bytes(range(32, 127)) * 11038  # about 1 MiB
ENDLESS_BLOCK = b'#EXTINF:-1 group-title="Directo",Canal\nhttp://127.0.0.1:9/live/stream.ts\n' * 4096


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = 'HTTP/1.0'

    def do_GET(self):
        if self.path.startswith('/drip/'):
            self.drip()
            return
        if self.path.startswith('/endless/'):
            self.send_response(200)
            self.send_header('Content-Type', 'audio/x-mpegurl')
            self.end_headers()
            try:
                self.wfile.write(b'#EXTM3U\n')
                while True:
                    self.wfile.write(ENDLESS_BLOCK)
            except (BrokenPipeError, ConnectionResetError):
                pass
            return
        if self.path.startswith('/big/'):
            self.send_big()
            return
        super().do_GET()

    def send_big(self):
        parts = self.path.split('/')
        if len(parts) != 4 or parts[2] not in ('length', 'close', 'chunked') or not parts[3].isdigit():
            self.send_error(404)
            return
        framing, size = parts[2], int(parts[3])
        self.close_connection = True
        if framing == 'chunked':
            head = b'HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n'
        else:
            head = b'HTTP/1.0 200 OK\r\n'
            if framing == 'length':
                head += b'Content-Length: %d\r\n' % size
            head += b'\r\n'
        try:
            self.wfile.write(head)
            left = size
            while left > 0:
                block = BIG_BLOCK[:left]
                left -= len(block)
                self.wfile.write(b'%x\r\n%s\r\n' % (len(block), block) if framing == 'chunked' else block)
            if framing == 'chunked':
                self.wfile.write(b'0\r\n\r\n')
        except (BrokenPipeError, ConnectionResetError):
            pass

    def drip(self):
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
        every = int(query.get('every', ['1000'])[0]) / 1000.0
        self.send_response(200)
        self.send_header('Content-Type', 'application/vnd.apple.mpegurl')
        self.end_headers()
        try:
            self.wfile.flush()
            while True:
                for byte in b'#EXTM3U\n#EXTINF:2,\nseg.ts\n':
                    time.sleep(every)
                    self.wfile.write(bytes([byte]))
                    self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            pass

    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--dir', required=True)
    args = parser.parse_args()
    handler = functools.partial(Handler, directory=args.dir)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    server.daemon_threads = True
    print('port %d' % server.server_address[1], flush=True)
    threading.Thread(target=lambda: (sys.stdin.buffer.read(), os._exit(0)), daemon=True).start()
    server.serve_forever()


if __name__ == '__main__':
    sys.exit(main())
