#!/usr/bin/env python3
"""Whole-process benchmark of the desktop game on whatever GL the machine has.

Start-up: the game's first presented frame and its first title frame, both counted from the
moment the process is launched, beside the same figure of an empty SDL+GL window program of
ours; launches alternate so that both see the same machine. Frames: a bot plays a course on the
virtual clock at each screen size, and the game's own --frame-stats file gives the percentiles,
the frames over the 33.3 ms budget, the longest frame around scene changes against the run's
median, and the peak memory. A local game server on a free loopback port (or --port) answers
the game.

Steady figures: wall time swings with whatever else the machine runs, CPU time much less. Each
course run is repeated with the rasteriser on the main thread (LP_NUM_THREADS=0, llvmpipe), whose
CPU per frame is then the whole frame's cost, beside the same figure of a floor program of ours
at that size (bench/floor_frame: a clear and one full-screen textured quad a frame, the least a
frame can cost on this rasteriser) and the ratio of the two.

  bench/whole_run.py [--build build] [--runs 5] [--sizes 540x960,1080x1920,1440x2560] [--course 1]
                     [--port 0] [--game-arg=--msaa=0 ...]
"""
import argparse
import csv
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BUDGET_MS = 1000.0 / 30.0
# Frames from half a second before a scene change to two seconds after it: the fade out, the
# build, the fade in and the stage's first moments.
CHANGE_BEFORE, CHANGE_AFTER = 0.5, 2.0


def env(single_thread=False):
    e = dict(os.environ)
    e.setdefault("SDL_VIDEODRIVER", "offscreen")
    e.setdefault("SDL_AUDIODRIVER", "dummy")
    if single_thread:
        e["LP_NUM_THREADS"] = "0"
    return e


def start_server(build, work, port):
    settings_src = os.path.join(build, "assets", "settings.json")
    proc = subprocess.Popen(
        [os.path.join(build, "bin", "brondel-server"), "--port", str(port), "--db", os.path.join(work, "server.db"),
         "--settings", settings_src],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    # It says what it opened, then where it listens.
    line, m = "", None
    for _ in range(20):
        line = proc.stdout.readline()
        m = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if m or not line:
            break
    if not m:
        proc.kill()
        sys.exit("whole_run: the server did not start: " + line)
    port = m.group(1)
    with open(settings_src) as f:
        settings = json.load(f)
    for key in ("DefaultAppSVURL", "URLBase"):
        settings[key] = re.sub(r"127\.0\.0\.1:\d+", "127.0.0.1:" + port, settings[key])
    path = os.path.join(work, "settings.json")
    with open(path, "w") as f:
        json.dump(settings, f)
    return proc, path


def read_stats(path):
    start = None
    rows = []
    with open(path) as f:
        lines = [l for l in f if not l.startswith("#") or l.startswith("# start")]
    for l in lines:
        if l.startswith("# start"):
            start = int(l.split()[2])
    rows = list(csv.DictReader(l for l in lines if not l.startswith("#")))
    return start, rows


def run_game(args, work, settings, extra, name, single_thread=False):
    data = os.path.join(work, "data-" + name)
    shutil.rmtree(data, ignore_errors=True)
    stats = os.path.join(work, name + ".csv")
    cmd = [os.path.join(args.build, "bin", "brondel"), "--virtual-clock", "--data-dir", data, "--settings", settings,
           "--frame-stats", stats] + extra + args.game_arg
    launched = time.monotonic_ns()
    out = subprocess.run(cmd, env=env(single_thread), capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit("whole_run: the game failed: " + " ".join(cmd) + "\n" + out.stderr)
    start, rows = read_stats(stats)
    return launched, start, rows, out.stderr


def startup(args, work, settings):
    empty, first, title = [], [], []
    for i in range(args.runs):
        launched = time.monotonic_ns()
        out = subprocess.run([os.path.join(args.build, "bench", "empty_window")], env=env(), capture_output=True,
                             text=True, check=True)
        presented = int(re.search(r"first frame (\d+) ns", out.stdout).group(1))
        empty.append((presented - launched) / 1e6)
        launched, start, rows, _ = run_game(args, work, settings, ["--seconds", "1"], "startup")
        offset = (start - launched) / 1e6  # from the launch to the game's own start stamp
        first.append(offset + float(rows[0]["since_start_ms"]))
        title_rows = [r for r in rows if r["scene"] == "Title"]
        title.append(offset + float(title_rows[0]["since_start_ms"]) if title_rows else float("nan"))
    e, f, t = statistics.median(empty), statistics.median(first), statistics.median(title)
    print(f"start-up over {args.runs} launches (median ms from launch; min..max):")
    print(f"  empty SDL+GL window, first frame  {e:8.1f}   ({min(empty):.1f}..{max(empty):.1f})")
    print(f"  game, first frame                 {f:8.1f}   ({min(first):.1f}..{max(first):.1f})  {f / e:.2f}x")
    print(f"  game, first title frame           {t:8.1f}   ({min(title):.1f}..{max(title):.1f})  {t / e:.2f}x"
          f"   aim <= 2x")


def percentile(sorted_values, p):
    import math
    rank = max(1, min(len(sorted_values), math.ceil(p * len(sorted_values))))
    return sorted_values[rank - 1]


def floor(args, size):
    w, h = size.split("x")
    out = subprocess.run([os.path.join(args.build, "bench", "floor_frame"), w, h, "150"], env=env(True),
                         capture_output=True, text=True, check=True)
    m = re.search(r"p50 ([\d.]+) p95 ([\d.]+)", out.stdout)
    return float(m.group(1)), float(m.group(2))


def cpu_per_frame(args, work, settings, extra, size):
    """CPU ms per frame with the rasteriser on the main thread, every run's frames together."""
    cpus = []
    for i in range(args.runs):
        _, _, rows, _ = run_game(args, work, settings, extra, f"cpu-{size}-{i}", single_thread=True)
        cpus += [float(r["cpu_ms"]) for r in rows]
    s = sorted(cpus)
    return percentile(s, 0.5), percentile(s, 0.95)


def course(args, work, settings, size):
    extra = ["--screen", size, "--start", f"course:{args.course}", "--bot", "--seconds", str(args.seconds)]
    _, _, rows, err = run_game(args, work, settings, extra, "course-" + size)
    walls = [float(r["wall_ms"]) for r in rows]
    s = sorted(walls)
    p50, p95, p99 = percentile(s, 0.5), percentile(s, 0.95), percentile(s, 0.99)
    over = sum(1 for w in walls if w > BUDGET_MS)
    # Frames around every change of the active scene.
    times = [float(r["game_time_s"]) for r in rows]
    real = [i / 30.0 for i in range(len(rows))]  # virtual clock: one frame step each
    changes = [i for i in range(1, len(rows)) if rows[i]["scene"] != rows[i - 1]["scene"]]
    near = set()
    for c in changes:
        for i in range(len(rows)):
            if real[c] - CHANGE_BEFORE <= real[i] <= real[c] + CHANGE_AFTER:
                near.add(i)
    worst = max((walls[i], i) for i in near) if near else (0.0, 0)
    # The same without the launch (the frames up to the first title frame, which the start-up
    # figures above cover): the freezes a player sees between screens.
    first_title = next((i for i, r in enumerate(rows) if r["scene"] == "Title"), 0)
    in_play = [i for i in near if i > first_title]
    worst_in_play = max((walls[i], i) for i in in_play) if in_play else (0.0, 0)
    stages = sorted({r["scene"] for r in rows})
    peak = re.search(r"peak memory ([\d.]+) MB", err)
    logic = statistics.median(float(r["logic_ms"]) for r in rows)
    render = statistics.median(float(r["render_ms"]) for r in rows)
    present = statistics.median(float(r["present_ms"]) for r in rows)
    cpu = statistics.median(float(r["cpu_ms"]) for r in rows)
    aim = 1.25 if size == "540x960" else 1.5
    print(f"course {args.course} at {size}, {len(rows)} frames, scenes {', '.join(stages)}:")
    print(f"  wall ms p50 {p50:.2f}  p95 {p95:.2f} ({p95 / BUDGET_MS:.2f} of budget, aim <= {aim})  "
          f"p99 {p99:.2f}  max {s[-1]:.2f}  over budget {over} ({100.0 * over / len(walls):.1f}%)")
    print(f"  median split: logic {logic:.2f}  render {render:.2f}  present {present:.2f}  main-thread cpu {cpu:.2f}")
    print(f"  longest frame near a scene change {worst[0]:.2f} ms at frame {rows[worst[1]]['frame']} "
          f"({rows[worst[1]]['scene']}), {worst[0] / p50:.2f}x the median")
    print(f"    after the launch {worst_in_play[0]:.2f} ms at frame {rows[worst_in_play[1]]['frame']} "
          f"({rows[worst_in_play[1]]['scene']}), {worst_in_play[0] / p50:.2f}x the median (aim <= 3x)")
    mem_aim = {"540x960": "  (aim < 120)", "1080x1920": "  (aim < 150)"}.get(size, "")
    print(f"  peak memory {peak.group(1) if peak else '?'} MB" + mem_aim)
    c50, c95 = cpu_per_frame(args, work, settings, extra, size)
    f50, f95 = floor(args, size)
    print(f"  cpu ms a frame, rasteriser on the main thread, {args.runs} runs: p50 {c50:.2f}  p95 {c95:.2f};"
          f" floor p50 {f50:.2f}  p95 {f95:.2f};  game/floor {c50 / f50:.2f}x at p50 (aim <= 3x)")
    del times


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--sizes", default="540x960,1080x1920,1440x2560")
    ap.add_argument("--course", type=int, default=1)
    ap.add_argument("--port", type=int, default=0, help="the local server's port (0: a free one)")
    ap.add_argument("--seconds", type=float, default=150)
    ap.add_argument("--game-arg", action="append", default=[], help="extra game option (repeatable)")
    ap.add_argument("--skip-startup", action="store_true")
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="brondel-whole-run-")
    server, settings = start_server(args.build, work, args.port)
    try:
        print(f"load average {os.getloadavg()[0]:.2f} on {os.cpu_count()} cores")
        if not args.skip_startup:
            startup(args, work, settings)
        for size in [s for s in args.sizes.split(",") if s]:
            course(args, work, settings, size)
        print(f"load average {os.getloadavg()[0]:.2f} at the end")
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
