#!/usr/bin/env python3
"""Upstream for relay tests: answers every GET with TOTAL bytes as fast as the reader takes
them, printing "listening PORT" first and "sent N" after every MiB."""
import socket
import sys

total = int(sys.argv[1]) if len(sys.argv) > 1 else 200 * 1024 * 1024
srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 0))
srv.listen(4)
print("listening", srv.getsockname()[1], flush=True)
chunk = b"\x47" * (1024 * 1024)
while True:
    conn, _ = srv.accept()
    data = b""
    while b"\r\n\r\n" not in data:
        part = conn.recv(4096)
        if not part:
            break
        data += part
    head = ("HTTP/1.1 200 OK\r\nContent-Type: video/mp2t\r\nContent-Length: %d\r\n\r\n" % total).encode()
    conn.sendall(head)
    sent = 0
    try:
        while sent < total:
            n = min(len(chunk), total - sent)
            conn.sendall(chunk[:n])
            sent += n
            print("sent", sent, flush=True)
    except OSError:
        print("closed", sent, flush=True)
    conn.close()
