"""Starts an end-to-end walk in a private X server and D-Bus session of its own, as CTest runs it.

A walk script calls `run_inner(__file__)` when started without "--inner": it exits 77 (skipped)
when a tool, a binary or the accessibility bindings are missing, and otherwise with the exit code
of the script run again with "--inner" inside `xvfb-run` and `dbus-run-session`.
"""
import os
import shutil
import subprocess
import sys

SKIP = 77


def skip(reason):
    print("SKIP: " + reason)
    sys.exit(SKIP)


def run_inner(script):
    for tool in ("xvfb-run", "dbus-run-session", "dbus-send", "xdotool"):
        if shutil.which(tool) is None:
            skip(tool + " is missing")
    if os.environ.get("KPOS_SKIP_E2E") == "1":
        skip("KPOS_SKIP_E2E=1")
    for name in ("KPOS_APP_BINARY", "KPOS_DEMO_BACKEND"):
        if not os.path.isfile(os.environ.get(name, "")):
            skip(name + " does not name a file")
    probe = subprocess.run(["/usr/bin/python3", "-c", "import pyatspi"], capture_output=True)
    if probe.returncode != 0:
        skip("python3-pyatspi is missing")
    env = dict(os.environ)
    for key in ("QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "WAYLAND_DISPLAY"):
        env.pop(key, None)
    command = ["xvfb-run", "-a", "-s", "-screen 0 1280x800x24 -noreset", "dbus-run-session", "--",
               "/usr/bin/python3", os.path.abspath(script), "--inner"]
    sys.exit(subprocess.run(command, env=env, timeout=180).returncode)
