#!/usr/bin/env python3
"""Start to first frame and idle memory of the app beside a bare Qt Quick Material window.

Usage: measure-start.py <release build dir> [--runs N] [--idle SECONDS]

Both programs run in turns (app, bare window, app, ...), warm (one unmeasured start of each
first), on the offscreen platform with the software renderer at 1280x800 (with --display: in a
window on the X display in DISPLAY, drawn through OpenGL), so each start meets the same caches. Per start: the wall time from spawning the process to its "[FrameTiming] First
frame" line, the CPU time the process had spent by then (the scheduler's count of each running
thread's time on a CPU, in nanoseconds, from /proc/<pid>/task/*/schedstat), and its resident
memory after it has stood idle. The app starts without a server configured (its first screen is
the server setup) and is given only 127.0.0.1 addresses; its preferences live in a temporary
folder. Prints the medians and each run.

With --instructions, each program instead starts once under callgrind (valgrind) and ends at its
first frame (KELVARION_END_AT_FIRST_FRAME=1), and the instructions it ran up to there are printed:
a count that does not change with what else the machine is doing, where the times above vary by a
fifth on a busy machine. Kernel time (loading files, page faults) is not in it.
"""
import argparse
import json
import os
import re
import secrets
import statistics
import subprocess
import sys
import tempfile
import time

TICKS = os.sysconf("SC_CLK_TCK")


def cpu_ms(pid):
    # The scheduler's own count of each thread's time on a CPU, in nanoseconds: /proc/<pid>/stat
    # counts in ticks of 10 ms, as coarse as the differences looked for.
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
                    total += int(schedstat.read().split()[0])
            except OSError:  # a thread that ended meanwhile
                pass
        return total / 1e6
    except OSError:
        with open(f"/proc/{pid}/stat") as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) * 1000.0 / TICKS  # utime + stime


def rss_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return float("nan")


def start_once(argv, env, idle):
    began = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    try:
        for line in proc.stderr:
            if "[FrameTiming] First frame" in line:
                wall = (time.monotonic() - began) * 1000.0
                cpu = cpu_ms(proc.pid)
                break
        else:
            raise RuntimeError(f"{argv[0]} ended before its first frame")
        time.sleep(idle)
        rss = rss_mib(proc.pid)
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    return wall, cpu, rss


def instructions_once(argv, env):
    env = dict(env, KELVARION_END_AT_FIRST_FRAME="1")
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + argv, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, timeout=600)
    match = re.search(r"Collected : (\d+)", result.stderr)
    if not match:
        raise RuntimeError(f"{argv[0]}: no instruction count from callgrind")
    return int(match.group(1))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--idle", type=float, default=3.0)
    parser.add_argument("--display", action="store_true",
                        help="start on the X display in DISPLAY with OpenGL (e.g. Xvfb with Mesa) instead")
    parser.add_argument("--instructions", action="store_true",
                        help="count the instructions to the first frame under callgrind instead")
    args = parser.parse_args()

    home = tempfile.mkdtemp(prefix="kpos-start-")
    os.chmod(home, 0o700)
    env = dict(os.environ)
    if args.display:
        # The window on the X display named in DISPLAY, drawn through OpenGL as on a till.
        env["QT_QPA_PLATFORM"] = "xcb"
        env.pop("QT_QUICK_BACKEND", None)
    else:
        # A screen larger than the window, so the app opens at its usual 1280x800 as the bare
        # window does (the offscreen platform's own screen is 800x600, where it would open
        # maximised to that).
        screen = os.path.join(home, "offscreen.json")
        with open(screen, "w") as handle:
            json.dump({"screens": [{"name": "measure", "x": 0, "y": 0, "width": 1920, "height": 1080,
                                    "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]}, handle)
        env.update({"QT_QPA_PLATFORM": "offscreen:configfile=" + screen, "QT_QUICK_BACKEND": "software"})
    env.update({
        "KELVARION_FRAME_TIMING": "1",
        "XDG_RUNTIME_DIR": home,
        "XDG_CONFIG_HOME": home,
        "XDG_DATA_HOME": home,
        "XDG_STATE_HOME": home,
        "KELVARION_CONFIG_FILE": os.path.join(home, "config.json"),
        "KELVARION_PREFS_FILE": os.path.join(home, "preferences.json"),
        "KELVARION_API_TOKEN": secrets.token_hex(64),
        "KELVARION_DEV_SERVER_URL": "http://127.0.0.1:9",
        "KELVARION_RECEIPT_PORTAL_URL": "http://127.0.0.1:9/portal",
        "KELVARION_HOSTING_DOMAIN": "kasse.localhost",
    })
    programs = {
        "app": [os.path.join(args.build, "src", "kelvarion-pos")],
        "bare window": [os.path.join(args.build, "bench", "bare_quick_window")],
    }
    if args.instructions:
        counts = {name: instructions_once(argv, env) for name, argv in programs.items()}
        for name, count in counts.items():
            print(f"[Start] {name}: {count / 1e6:.1f} M instructions to the first frame")
        print(f"[Start] app / bare window: {counts['app'] / counts['bare window']:.2f}x the instructions")
        return 0
    for argv in programs.values():  # warm-up: the files in the page cache, fonts found
        start_once(argv, env, 0.1)
    runs = {name: [] for name in programs}
    for _ in range(args.runs):
        for name, argv in programs.items():
            runs[name].append(start_once(argv, env, args.idle))

    print(f"[Start] {args.runs} starts each, load average {os.getloadavg()[0]:.1f} at the end")
    medians = {}
    for name, figures in runs.items():
        medians[name] = [statistics.median(f[i] for f in figures) for i in range(3)]
        wall, cpu, rss = medians[name]
        print(f"[Start] {name}: first frame {wall:.0f} ms (CPU {cpu:.1f} ms), idle RSS {rss:.1f} MiB")
        print("[Start]   runs: " + "; ".join(f"{w:.0f} ms / CPU {c:.1f} ms / {r:.1f} MiB" for w, c, r in figures))
    app, bare = medians["app"], medians["bare window"]
    print(f"[Start] app / bare window: first frame {app[0] / bare[0]:.2f}x (CPU {app[1] / bare[1]:.2f}x), "
          f"idle RSS {app[2] / bare[2]:.2f}x (+{app[2] - bare[2]:.1f} MiB)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
