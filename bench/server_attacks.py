#!/usr/bin/env python3
"""What an attacker's traffic does to a real brondel-server, in figures:

  downloads     N connections ask for a 20 MB file and never read; the server's peak memory.
  descriptors   under an open-files limit of 1,024 (systemd's usual soft one; then soft and hard),
                1,100 idle connections; how long a new request then waits, and the server's CPU.
  carrier       130 players register from one address, then that address opens a leaderboard;
                the statuses the board and the sign-ups got.

  bench/server_attacks.py [--build build] [--only downloads,descriptors,carrier] [--downloads 50]
                          [-- extra server options]

Each attack starts a server of its own on a free loopback port with a scratch database.
"""
import argparse
import hashlib
import os
import resource
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse
import uuid

HEAD, TAIL = "brd4", "k8Tq2zWm"
API = "/ap/brondel/api/"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    def __init__(self, build, folder, extra, nofile=None, hard=False):
        self.port = free_port()
        static = os.path.join(folder, "static")
        os.makedirs(os.path.join(static, "video"), exist_ok=True)
        with open(os.path.join(static, "video", "big.mp4"), "wb") as f:
            f.write(os.urandom(20 * 1024 * 1024))
        args = [os.path.join(build, "bin", "brondel-server"), "--port", str(self.port), "--db",
                os.path.join(folder, "server.db"), "--static", static] + extra
        def limit():
            if nofile:
                top = nofile if hard else resource.getrlimit(resource.RLIMIT_NOFILE)[1]
                resource.setrlimit(resource.RLIMIT_NOFILE, (nofile, top))
        self.log = open(os.path.join(folder, "server.log"), "w")
        self.process = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT, preexec_fn=limit)
        for _ in range(100):
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return
            except OSError:
                time.sleep(0.05)
        raise RuntimeError("the server did not start")

    def status(self, key):
        with open(f"/proc/{self.process.pid}/status") as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
        return -1

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        self.log.close()


def request(port, raw, timeout=5.0, source=None):
    s = socket.socket()
    s.settimeout(timeout)
    if source:
        s.bind((source, 0))
    s.connect(("127.0.0.1", port))
    s.sendall(raw)
    got = b""
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            got += chunk
    except socket.timeout:
        pass
    s.close()
    return got


def status_of(answer):
    try:
        return int(answer.split(b" ", 2)[1])
    except (IndexError, ValueError):
        return -1


def api_call(port, script, fields, source=None):
    values = [v for _, v in fields]
    rand = str(uuid.uuid4())
    ck = hashlib.md5((HEAD + "".join(values) + rand + TAIL).encode()).hexdigest()
    body = urllib.parse.urlencode(fields + [("rand", rand), ("ck", ck)]).encode()
    raw = (f"POST {API}{script} HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
           f"Content-Type: application/x-www-form-urlencoded\r\nContent-Length: {len(body)}\r\n\r\n").encode() + body
    return status_of(request(port, raw, source=source))


def downloads(build, extra, count):
    folder = tempfile.mkdtemp(prefix="brondel-attack-")
    server = Server(build, folder, extra)
    base = server.status("VmRSS")
    sockets = []
    addresses = ["127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"]
    get = b"GET /ap/media/video/big.mp4 HTTP/1.1\r\nHost: x\r\n\r\n"
    for i in range(count):
        s = socket.socket()
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        s.bind((addresses[i % len(addresses)], 0))
        s.connect(("127.0.0.1", server.port))
        s.sendall(get)
        sockets.append(s)
    time.sleep(3)
    peak = server.status("VmHWM")
    alive = server.process.poll() is None
    # Is the server still there for a player?
    answered = status_of(request(server.port, b"GET /ap/adorder/none.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"))
    for s in sockets:
        s.close()
    server.stop()
    shutil.rmtree(folder, ignore_errors=True)
    print(f"downloads    {count} non-reading downloads of 20 MB: start {base // 1024} MiB, "
          f"peak {peak // 1024} MiB, alive {alive}, a player's request {answered}")


def descriptors(build, extra, hard):
    folder = tempfile.mkdtemp(prefix="brondel-attack-")
    server = Server(build, folder, extra, nofile=1024, hard=hard)
    idle = []
    addresses = [f"127.0.0.{n}" for n in range(2, 12)]
    for i in range(1100):
        s = socket.socket()
        s.bind((addresses[i % len(addresses)], 0))
        s.setblocking(False)
        try:
            s.connect(("127.0.0.1", server.port))
        except BlockingIOError:
            pass
        idle.append(s)
    time.sleep(0.5)
    cpu0, wall0 = server.cpu_seconds(), time.monotonic()
    time.sleep(2)
    cpu = (server.cpu_seconds() - cpu0) / (time.monotonic() - wall0)
    started = time.monotonic()
    answer = request(server.port, b"GET /ap/adorder/none.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
                     timeout=10, source="127.0.0.99")
    waited = time.monotonic() - started
    for s in idle:
        s.close()
    server.stop()
    with open(os.path.join(folder, "server.log")) as f:
        said = [line.strip() for line in f if "descriptor" in line or "open files" in line]
    shutil.rmtree(folder, ignore_errors=True)
    limit = "soft and hard limit" if hard else "soft limit"
    print(f"descriptors  1,100 idle connections, {limit} of 1,024 files: server CPU {cpu * 100:.0f}% of a core, "
          f"a new request waited {waited * 1000:.0f} ms for status {status_of(answer)}; log: {said[:2]}")


def carrier(build, extra):
    folder = tempfile.mkdtemp(prefix="brondel-attack-")
    server = Server(build, folder, extra)
    statuses = {}
    for _ in range(130):
        st = api_call(server.port, "newuid.php", [("os", "Android"), ("dvname", "phone"), ("lang_jp", "0")])
        statuses[st] = statuses.get(st, 0) + 1
    board = api_call(server.port, "getranklist.php", [("diu", "0"), ("limit", "100"), ("course", "0"), ("stage", "0")])
    server.stop()
    shutil.rmtree(folder, ignore_errors=True)
    print(f"carrier      130 sign-ups from one address: {statuses}; then the leaderboard: {board}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--only", default="downloads,descriptors,carrier")
    parser.add_argument("--downloads", type=int, default=50)
    parser.add_argument("extra", nargs="*")
    a = parser.parse_args()
    which = a.only.split(",")
    if "downloads" in which:
        downloads(a.build, a.extra, a.downloads)
    if "descriptors" in which:
        descriptors(a.build, a.extra, hard=False)
        descriptors(a.build, a.extra, hard=True)
    if "carrier" in which:
        carrier(a.build, a.extra)


if __name__ == "__main__":
    sys.exit(main())
