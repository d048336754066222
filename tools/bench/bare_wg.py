#!/usr/bin/env python3
"""The baseline for connecting: bare wireguard-go brought up by hand with the same record the
daemon gets, then the same probe the daemon makes before it says "connected" (a DNS question
to the tunnel's name server, then a TLS handshake with the API host through the tunnel).
Prints one line a run: the milliseconds from the spawn to the finished probe. With "hold",
stays up after the last run until standard input closes.
Run it as root in the client's network and mount namespaces (its /var/run its own).
Usage: bare_wg.py <start.json> <ca.pem> <device> <runs> [hold]"""
import base64
import ipaddress
import json
import os
import socket
import ssl
import struct
import subprocess
import sys
import time


def uapi(device, text):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.connect(f"/var/run/wireguard/{device}.sock")
        s.sendall(text.encode())
        reply = b""
        while not reply.endswith(b"\n\n"):
            chunk = s.recv(65536)
            if not chunk:
                break
            reply += chunk
        return reply.decode()


def dns_a(server, name, timeout=2.0):
    query = struct.pack(">HHHHHH", 0x1234, 0x0100, 1, 0, 0, 0)
    for label in name.split("."):
        query += bytes([len(label)]) + label.encode()
    query += b"\0" + struct.pack(">HH", 1, 1)
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.settimeout(timeout)
        s.sendto(query, (server, 53))
        answer, _ = s.recvfrom(512)
    # The address is the last four bytes of the single A answer.
    return socket.inet_ntoa(answer[-4:])


def run_once(start, context, device, hold):
    wg = start["config"]["wireguard"]
    key = base64.b64decode(start["account"]["privateKey"]).hex()
    peer = base64.b64decode(wg["peerPublicKey"]).hex()
    address = wg["address"]
    dns = wg["dns"][0]
    host = start["hosts"]["list"]["hosts"][0]["host"]
    t0 = time.monotonic()
    env = dict(os.environ, WG_PROCESS_FOREGROUND="1")
    proc = subprocess.Popen(["wireguard-go", "-f", device], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while True:  # the socket's file comes a moment before it listens
            try:
                uapi(device, "get=1\n\n")
                break
            except (FileNotFoundError, ConnectionRefusedError):
                if proc.poll() is not None or time.monotonic() - t0 > 10:
                    raise RuntimeError("wireguard-go did not start")
                time.sleep(0.0005)
        config = (f"set=1\nprivate_key={key}\nreplace_peers=true\npublic_key={peer}\n"
                  f"endpoint={wg['endpoint']}\npersistent_keepalive_interval=25\n"
                  "replace_allowed_ips=true\n" +
                  "".join(f"allowed_ip={a}\n" for a in wg["allowedIPs"]) + "\n")
        if "errno=0" not in uapi(device, config):
            raise RuntimeError("wireguard-go refused the configuration")
        subprocess.run(["ip", "-batch", "-"], check=True, text=True, input=(
            f"address add {address} dev {device}\n"
            f"link set {device} mtu {wg.get('mtu', 1420)} up\n"
            f"route add {dns}/32 dev {device}\n"))
        while True:
            state = uapi(device, "get=1\n\n")
            if any(line.startswith("last_handshake_time_sec=") and line != "last_handshake_time_sec=0"
                   for line in state.splitlines()):
                break
            if time.monotonic() - t0 > 10:
                raise RuntimeError("no handshake")
            time.sleep(0.001)
        addr = dns_a(dns, host)
        with socket.create_connection((addr, 443), timeout=5) as raw:
            with context.wrap_socket(raw, server_hostname=host):
                pass
        elapsed = (time.monotonic() - t0) * 1000
        print(f"{elapsed:.2f}", flush=True)
        if hold:
            sys.stdin.read()
    finally:
        proc.terminate()
        proc.wait(timeout=10)
        deadline = time.monotonic() + 5
        while os.path.exists(f"/sys/class/net/{device}") and time.monotonic() < deadline:
            time.sleep(0.01)


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    start = json.load(open(sys.argv[1]))
    runs = int(sys.argv[4])
    hold = len(sys.argv) > 5 and sys.argv[5] == "hold"
    # Made before any run is timed, as the daemon has its trust roots loaded before it
    # connects.
    context = ssl.create_default_context(cafile=sys.argv[2])
    for i in range(runs):
        run_once(start, context, sys.argv[3], hold and i + 1 == runs)


if __name__ == "__main__":
    main()
