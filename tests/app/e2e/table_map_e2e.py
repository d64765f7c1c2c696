#!/usr/bin/python3
"""Drives the real app from outside through the accessibility bus, as a waiter would: sign in,
choose a staff member, see the table map of "mitte" (Tisch 2 occupied with its time, Tisch 4
free), open another tab's tables; with the backend stopped the map shows its error view, and once
it runs again "Erneut versuchen" brings the map back; tapping Tisch 4 opens its order entry
("/order/mitte/t4", read from the app's router lines). Run inside `xvfb-run ... dbus-run-session`;
exits 0 on success, 1 on a failed step.

Usage: table_map_e2e.py APP_BINARY DEMO_BACKEND_BINARY WORK_DIR [SHOTS_DIR]
"""
import json
import os
import re
import secrets
import socket
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "atspi"))
import window_close  # noqa: E402
from app_environment import app_environment  # noqa: E402

APP, BACKEND, WORK = sys.argv[1], sys.argv[2], sys.argv[3]
SHOTS = sys.argv[4] if len(sys.argv) > 4 else ""
TOKEN = secrets.token_hex(64)


def log(text):
    print("[e2e] " + text, flush=True)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


PORT = free_port()
BASE = "http://127.0.0.1:%d" % PORT


def start_backend():
    env = dict(os.environ, KELVARION_API_TOKEN=TOKEN)
    process = subprocess.Popen([BACKEND, "--port", str(PORT)], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 10
    while time.time() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", PORT), timeout=0.2):
                return process
        except OSError:
            time.sleep(0.1)
    raise SystemExit("backend did not start")


def wait_for(what, check, timeout=15.0):
    deadline = time.time() + timeout
    while time.time() < deadline:
        try:
            found = check()
        except Exception:  # nodes vanish while pages change
            found = None
        if found:
            return found
        time.sleep(0.2)
    raise AssertionError("timed out waiting for " + what)


def app_node(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        child = desktop.getChildAtIndex(i)
        try:
            if child is not None and child.get_process_id() == pid:
                return child
        except Exception:
            pass
    return None


def find(root, predicate, depth=0):
    if root is None or depth > 60:
        return None
    try:
        if predicate(root) and root.getState().contains(pyatspi.STATE_SHOWING):
            return root
        count = root.childCount
    except Exception:
        return None
    for i in range(count):
        try:
            found = find(root.getChildAtIndex(i), predicate, depth + 1)
        except Exception:
            found = None
        if found is not None:
            return found
    return None


def named(root, name, roles=None):
    def matches(node):
        return node.name == name and (roles is None or node.getRole() in roles)
    return find(root, matches)


def containing(root, text):
    return find(root, lambda node: text in (node.name or ""))


BUTTONS = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TOGGLE_BUTTON)


def centre(node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x + extents.width // 2, extents.y + extents.height // 2


def click(root, name, roles=BUTTONS):
    node = wait_for("'%s'" % name, lambda: named(root(), name, roles))
    # Page transitions swallow clicks: wait until the target has held still.
    last = None
    deadline = time.time() + 5
    while time.time() < deadline:
        position = centre(node)
        if position == last:
            break
        last = position
        time.sleep(0.4)
    subprocess.run(["xdotool", "mousemove", "--sync", str(last[0]), str(last[1]), "click", "1"], check=True)
    log("tapped " + name)


FIELDS = (pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_ENTRY)


def type_into(root, field_name, text):
    # Qt 6.4 gives a password field no accessible name: find it by its role.
    if field_name == "Passwort":
        lookup = lambda: find(root(), lambda node: node.getRole() == pyatspi.ROLE_PASSWORD_TEXT)
    else:
        lookup = lambda: named(root(), field_name, FIELDS)
    node = wait_for("field '%s'" % field_name, lookup)
    x, y = centre(node)
    subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)
    time.sleep(0.2)
    subprocess.run(["xdotool", "key", "ctrl+a", "BackSpace"], check=True)
    pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)
    log("typed into " + field_name)


def shot(name):
    if SHOTS:
        time.sleep(0.8)
        subprocess.run(["import", "-window", "root", os.path.join(SHOTS, name + ".png")], check=False)


def main():
    backend = start_backend()
    prefs = os.path.join(WORK, "preferences.json")
    with open(prefs, "w") as handle:
        json.dump({"server_url": BASE}, handle)
    env = dict(os.environ, KELVARION_API_TOKEN=TOKEN, KELVARION_DEV_SERVER_URL=BASE,
               KELVARION_HOSTING_DOMAIN="kasse.localhost",
               KELVARION_CONFIG_FILE=os.path.join(WORK, "config.json"),
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               QT_QUICK_CONTROLS_STYLE="Material")
    env.pop("QT_SCALE_FACTOR", None)
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.a11y.Bus.GetAddress"], check=True, stdout=subprocess.DEVNULL)
    console = os.path.join(WORK, "app.log")
    app = subprocess.Popen([APP, "--prefs", prefs], env=app_environment(env), stdout=open(console, "w"), stderr=subprocess.STDOUT)
    try:
        root = lambda: app_node(app.pid)
        wait_for("the app on the accessibility bus", root, 30)
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(app.pid)],
                                capture_output=True, text=True, timeout=30).stdout.split()
        if window:
            subprocess.run(["xdotool", "windowsize", window[0], "1280", "800"], check=False)
            subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], check=False)

        type_into(root, "Benutzername", "chef")
        type_into(root, "Passwort", "demo1234")
        click(root, "Anmelden")
        click(root, "Mehmet Yilmaz")

        # The map of "mitte": the first tab, its ungrouped section first. Tisch 2 has an open cart
        # (its duration since the last order follows "Besetzt"), Tisch 4 none.
        table2 = wait_for("Tisch 2 on the map", lambda: named(root(), "Tisch 2", BUTTONS))
        status = table2.description or ""
        if not re.match(r"^Besetzt, (<1m|\d+m|\d+h|\d+h \d\dm)(, [A-Z?]+)?$", status):
            raise AssertionError("Tisch 2 reads %r" % status)
        log("Tisch 2 reads " + status)
        table4 = wait_for("Tisch 4 on the map", lambda: named(root(), "Tisch 4", BUTTONS))
        if table4.description != "Frei":
            raise AssertionError("Tisch 4 reads %r" % table4.description)
        wait_for("the tab Obergeschoss", lambda: named(root(), "Obergeschoss", BUTTONS))
        shot("e2e-01-map")
        click(root, "Obergeschoss")
        wait_for("Tisch 20 of the other tab", lambda: named(root(), "Tisch 20", BUTTONS))
        log("another tab's tables are shown")

        backend.terminate()
        backend.wait(10)
        wait_for("the error view", lambda: containing(root(), "Tischplan laden"), 20)
        log("error view shown")
        shot("e2e-02-error")

        backend = start_backend()
        click(root, "Erneut versuchen")
        wait_for("the map again", lambda: named(root(), "Tisch 20", BUTTONS), 20)
        log("map back after retry")

        # Back to the ground floor's tables; Tisch 4 opens its order entry.
        click(root, "Draußen")
        click(root, "Gastraum")
        click(root, "Tisch 4")

        def opened():
            with open(console) as lines:
                return any("target: /order/mitte/t4," in line for line in lines)
        wait_for("order entry of /order/mitte/t4", opened, 20)
        log("Tisch 4 opened /order/mitte/t4")

        # Staff close the window: the app must end by itself, with 0 (its leak check included).
        problem = window_close.close_app(app)
        if problem:
            with open(console) as lines:
                print(lines.read(), flush=True)
            raise AssertionError(problem)
        log("the app ended with 0 after its window was closed")
        return 0
    except AssertionError as failure:
        log("FAILED: %s" % failure)
        shot("e2e-failure")
        return 1
    finally:
        if app.poll() is None:
            window_close.close_app(app)
        backend.terminate()
        backend.wait(10)


if __name__ == "__main__":
    sys.exit(main())
