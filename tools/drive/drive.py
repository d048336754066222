#!/usr/bin/env python3
"""Sends one command to the application's test-only control and prints its answer.

Usage: drive.py <socket> <command words...>   (see tools/drive/control.h for the commands)
Waits up to --connect seconds for the socket to appear; exits 0 on "ok", 1 on "error" or
when the application went away, 2 when it cannot be reached.
With --lines instead of command words, it sends each line of its standard input over the one
connection and prints each answer's whole line ("ok ..." or "error ..."), until the input
ends: a script starts it once rather than a program for every command.
"""
import argparse
import socket
import sys
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--connect", type=float, default=20.0,
                        help="seconds to wait for the control's socket")
    parser.add_argument("--timeout", type=float, default=60.0,
                        help="seconds to wait for the answer (0: no limit)")
    parser.add_argument("--lines", action="store_true",
                        help="commands from standard input, one a line, answers as lines")
    parser.add_argument("path")
    parser.add_argument("words", nargs="*")
    args = parser.parse_args()
    if not args.words and not args.lines:
        parser.error("a command, or --lines")

    deadline = time.monotonic() + args.connect
    while True:
        try:
            conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            conn.connect(args.path)
            break
        except OSError as error:
            conn.close()
            if time.monotonic() >= deadline:
                print(f"drive: cannot reach {args.path}: {error}", file=sys.stderr)
                return 2
            time.sleep(0.1)

    conn.settimeout(args.timeout if args.timeout > 0 else None)
    if args.lines:
        return relay(conn)
    conn.sendall((" ".join(args.words) + "\n").encode())
    answer = b""
    try:
        while not answer.endswith(b"\n"):
            chunk = conn.recv(65536)
            if not chunk:
                break
            answer += chunk
    except socket.timeout:
        print("drive: no answer in time", file=sys.stderr)
        return 1
    except OSError:
        pass  # the application went away: told below
    finally:
        conn.close()
    line = answer.decode(errors="replace").rstrip("\n")
    if line == "ok" or line.startswith("ok "):
        if line[3:]:
            print(line[3:])
        return 0
    print(f"drive: {line or 'the application went away'}", file=sys.stderr)
    return 1


def relay(conn):
    """Each line of standard input sent, each answer's line printed; 0 at the input's end."""
    reader = conn.makefile("rb")
    gone = False
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        answer = b""
        if not gone:
            try:
                conn.sendall((line + "\n").encode())
                answer = reader.readline()
            except socket.timeout:
                # A late answer would pass for the next one's: the connection is done.
                gone = True
                answer = b"error no answer in time\n"
            except OSError:
                answer = b""
        if not answer.endswith(b"\n"):
            gone = True
            answer = b"error the application went away\n"
        sys.stdout.write(answer.decode(errors="replace"))
        sys.stdout.flush()
    conn.close()
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        sys.exit(130)
