#!/usr/bin/env python3
"""A bounded TCP throughput measure between two namespaces of this machine.
  pump.py sink <port>                 serves: "up" reads until EOF; "down" sends what is asked
  pump.py send <addr> <port> <MB> up|down   prints megabits per second
Every transfer is bounded by its size and by a 60 s timeout."""
import socket
import struct
import sys
import threading
import time

CHUNK = 256 * 1024


def send_zeros(conn, size):
    data = bytes(CHUNK)
    while size > 0:
        n = min(size, CHUNK)
        conn.sendall(data[:n])
        size -= n


def serve(conn):
    with conn:
        conn.settimeout(60)
        head = conn.recv(9, socket.MSG_WAITALL)
        if len(head) != 9:
            return
        direction, size = head[:1], struct.unpack(">Q", head[1:])[0]
        if direction == b"u":
            got = 0
            while got < size:
                chunk = conn.recv(CHUNK)
                if not chunk:
                    break
                got += len(chunk)
            conn.sendall(b"k")
        else:
            send_zeros(conn, size)


def sink(port):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("0.0.0.0", port))
        s.listen(8)
        while True:
            conn, _ = s.accept()
            threading.Thread(target=serve, args=(conn,), daemon=True).start()


def send(addr, port, megabytes, direction):
    size = megabytes * 1000 * 1000
    with socket.create_connection((addr, port), timeout=60) as s:
        t0 = time.monotonic()
        s.sendall((b"u" if direction == "up" else b"d") + struct.pack(">Q", size))
        if direction == "up":
            send_zeros(s, size)
            s.recv(1)
        else:
            got = 0
            while got < size:
                chunk = s.recv(CHUNK)
                if not chunk:
                    raise RuntimeError("short transfer")
                got += len(chunk)
        elapsed = time.monotonic() - t0
    print(f"{size * 8 / elapsed / 1e6:.0f}")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "sink":
        sink(int(sys.argv[2]))
    elif len(sys.argv) == 6 and sys.argv[1] == "send":
        send(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5])
    else:
        sys.exit(__doc__)
