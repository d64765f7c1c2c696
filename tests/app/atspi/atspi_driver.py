"""Drives the real Kelvarion POS window from outside, through the accessibility bus.

Run inside `xvfb-run ... dbus-run-session`. Nodes are found by role and accessible name among
the nodes that are showing; clicks go through xdotool at the centre of a node once it has held
still (page transitions swallow clicks); every check polls with a time-out.
"""
import os
import subprocess
import sys
import time

import pyatspi

import window_close
from app_environment import app_environment


class Failure(Exception):
    pass


def log(message):
    print("[e2e] " + message, flush=True)


def poll(predicate, what, timeout=20.0):
    end = time.time() + timeout
    while time.time() < end:
        try:
            result = predicate()
            if result:
                return result
        except Failure:
            raise
        except Exception:  # nodes vanish while pages change
            pass
        time.sleep(0.1)
    raise Failure("timed out waiting for " + what)


def start_accessibility_bus():
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.a11y.Bus.GetAddress"], check=True, stdout=subprocess.DEVNULL)


class App:
    def __init__(self, binary, arguments, environment):
        env = dict(os.environ)
        env.update(environment)
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_QPA_PLATFORM"] = "xcb"
        env.pop("QT_SCALE_FACTOR", None)
        self.process = subprocess.Popen([binary] + arguments, env=app_environment(env))
        self.node = poll(self._find_application, "the application on the accessibility bus")
        window = poll(lambda: subprocess.run(
            ["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(self.process.pid)],
            capture_output=True, text=True, timeout=10).stdout.split(), "the application window")
        subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], check=False)

    def _find_application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            child = desktop.getChildAtIndex(i)
            if child is not None and child.get_process_id() == self.process.pid:
                return child
        return None

    def stop(self, quietly=False):
        """Closes the app's window as staff would; a failure unless the app then ends with 0
        (after a failed step, `quietly` leaves that failure the one reported)."""
        problem = window_close.close_app(self.process)
        if problem and not quietly:
            raise Failure(problem)

    # --- finding -------------------------------------------------------------------------
    def _walk(self, node):
        states = node.getState()
        if not (states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)):
            return
        yield node
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                yield from self._walk(child)

    def _still_running(self):
        """Fails at once once the app has ended: a wait for a page of a dead app would only time out."""
        if self.process.poll() is not None:
            raise Failure("the app ended with %d" % self.process.returncode)

    def nodes(self, name, roles=None):
        self._still_running()
        found = []
        for i in range(self.node.childCount):
            window = self.node.getChildAtIndex(i)
            if window is None:
                continue
            for node in self._walk(window):
                if node.name == name and (roles is None or node.getRoleName() in roles):
                    found.append(node)
        return found

    def wait_for(self, name, roles=None, timeout=20.0):
        return poll(lambda: (self.nodes(name, roles) or [None])[0], repr(name), timeout)

    def wait_containing(self, text, timeout=20.0):
        """A showing node whose name has `text` in it (a message whose invoice number varies)."""
        def find():
            self._still_running()
            for i in range(self.node.childCount):
                window = self.node.getChildAtIndex(i)
                for node in self._walk(window) if window is not None else ():
                    if text in (node.name or ""):
                        return node
            return None
        return poll(find, "a node with " + repr(text), timeout)

    def wait_gone(self, name, timeout=20.0):
        poll(lambda: not self.nodes(name), repr(name) + " to disappear", timeout)

    # --- acting --------------------------------------------------------------------------
    @staticmethod
    def _centre(node):
        extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return extents.x + extents.width // 2, extents.y + extents.height // 2

    def click(self, name, roles=None):
        """Clicks the named node once its position has held still for 0.4 s."""
        def still():
            node = self.wait_for(name, roles, 2.0)
            first = self._centre(node)
            time.sleep(0.4)
            node = self.wait_for(name, roles, 2.0)
            return self._centre(node) if self._centre(node) == first else None
        x, y = poll(still, "a still " + repr(name))
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)

    def type_into(self, name, text):
        # Qt 6.4 gives a password field no accessible name: it is the one field of its role.
        if name == "Passwort":
            self.click("", ["password text"])
        else:
            self.click(name, ["text", "password text", "entry"])
        subprocess.run(["xdotool", "key", "ctrl+a", "BackSpace"], check=True)
        pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)


def screenshot(path):
    subprocess.run(["import", "-window", "root", path], check=False)


def run(scenario):
    """Runs `scenario(app_factory)`; exits 0 on success, 1 with the reason on failure."""
    try:
        start_accessibility_bus()
        scenario()
    except Failure as failure:
        log("FAILED: " + str(failure))
        sys.exit(1)
    log("passed")
    sys.exit(0)
