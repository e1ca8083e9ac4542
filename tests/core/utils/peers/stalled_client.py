#!/usr/bin/env python3
"""A client that asks for a URL path and then never reads: prints "requested" and waits
until its standard input closes."""
import socket
import sys

port, target = int(sys.argv[1]), sys.argv[2]
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 64 * 1024)
s.connect(("127.0.0.1", port))
s.sendall(("GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" % target).encode())
print("requested", flush=True)
sys.stdin.read()
s.close()
