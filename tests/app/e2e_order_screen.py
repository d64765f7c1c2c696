#!/usr/bin/python3
"""The real app driven from outside, as staff would use it: sign in, choose the staff member,
open "Tisch 2" on the table map, read the order screen's header and go back to the map; then
open "Tisch 1", pick "Getränke", "Bier" and tap "Pils 0,5" twice, read the header and the
cart panel, send with "Absenden" and find the beer on a bar slip and on the kitchen monitor; take a beer at
"Tisch 3" to the checkout and back; pay "Tisch 2" in cash and find its invoice in the order
history, against the demo backend. Runs in its own Xvfb with its own accessibility bus; exits 77 (skipped) when a
tool, a binary or the bus is missing.

Environment: KPOS_APP_BINARY and KPOS_DEMO_BACKEND (set by CTest)."""

import json
import os
import re
import secrets
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi"))
import window_close  # noqa: E402
from app_environment import app_environment  # noqa: E402
import private_session  # noqa: E402



def outer():
    private_session.run_inner(__file__)


class Driver:
    def __init__(self, pyatspi, pid):
        self.pyatspi = pyatspi
        self.pid = pid
        self.app = None

    def wait(self, what, check, timeout=20.0):
        end = time.time() + timeout
        while time.time() < end:
            try:
                value = check()
            except Exception:  # nodes come and go while pages change
                value = None
            if value:
                return value
            time.sleep(0.1)
        self.failure_shot()
        raise AssertionError("timed out waiting for " + what)

    def failure_shot(self):
        shots = os.environ.get("KPOS_SHOTS_DIR")
        if shots:
            subprocess.run(["import", "-window", "root", os.path.join(shots, "e2e-order-failure.png")], check=False)

    def find_app(self):
        desktop = self.pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            child = desktop.getChildAtIndex(i)
            if child is not None and child.get_process_id() == self.pid:
                self.app = child
                return child
        return None

    def nodes(self, role=None, name=None):
        found = []
        # What staff tap as a button may be a list entry or a toggle on the bus.
        roles = (role,)
        if role == self.pyatspi.ROLE_PUSH_BUTTON:
            roles = (role, self.pyatspi.ROLE_LIST_ITEM, self.pyatspi.ROLE_TOGGLE_BUTTON)

        def walk(node, depth):
            if node is None or depth > 60:
                return
            states = node.getState()
            if not states.contains(self.pyatspi.STATE_SHOWING):
                return
            if (role is None or node.getRole() in roles) and (name is None or node.name == name):
                found.append(node)
            for i in range(node.childCount):
                walk(node.getChildAtIndex(i), depth + 1)

        walk(self.app, 0)
        return found

    def node(self, role, name, timeout=20.0):
        return self.wait("%s %r" % (role, name), lambda: (self.nodes(role, name) or [None])[0], timeout)

    def centre(self, node):
        box = node.queryComponent().getExtents(self.pyatspi.DESKTOP_COORDS)
        return box.x + box.width // 2, box.y + box.height // 2

    def steady(self, role, name):
        """The node once its place has held still (page transitions swallow clicks)."""
        last = None
        since = time.time()
        end = time.time() + 20
        while time.time() < end:
            try:
                node = (self.nodes(role, name) or [None])[0]
                place = self.centre(node) if node is not None else None
            except Exception:  # nodes come and go while pages change
                node, place = None, None
            if place != last:
                last, since = place, time.time()
            elif place is not None and time.time() - since >= 0.4:
                return node
            time.sleep(0.1)
        self.failure_shot()
        raise AssertionError("%s %r never held still" % (role, name))

    def click(self, role, name):
        x, y = self.centre(self.steady(role, name))
        subprocess.run(["xdotool", "mousemove", "--sync", str(x), str(y), "click", "1"], check=True)

    def type_into(self, name, text):
        # Qt 6.4 gives a password field no accessible name: it is the one field of its role.
        role, lookup = self.pyatspi.ROLE_TEXT, name
        if name == "Passwort":
            role, lookup = self.pyatspi.ROLE_PASSWORD_TEXT, None
        self.click(role, lookup)
        subprocess.run(["xdotool", "key", "ctrl+a", "BackSpace"], check=True)
        self.pyatspi.Registry.generateKeyboardEvent(0, text, self.pyatspi.KEY_STRING)
        if role == self.pyatspi.ROLE_TEXT:
            field = self.node(role, lookup)
            self.wait("text of " + name, lambda: field.queryText().getText(0, -1) == text)
        else:
            time.sleep(0.3)

    def label(self, text, timeout=20.0):
        return self.node(self.pyatspi.ROLE_LABEL, text, timeout)

    def label_containing(self, text, timeout=20.0):
        return self.wait("a label with %r" % text, lambda: next(
            (node for node in self.nodes(self.pyatspi.ROLE_LABEL) if text in (node.name or "")), None), timeout)


def inner():
    import pyatspi

    work = tempfile.mkdtemp(prefix="kpos-e2e-")
    token = secrets.token_hex(64)
    env = dict(os.environ)
    env.update({"KELVARION_API_TOKEN": token, "XDG_RUNTIME_DIR": work})
    request_log = os.path.join(work, "requests.log")
    printouts = os.path.join(work, "printouts")
    backend = subprocess.Popen([os.environ["KPOS_DEMO_BACKEND"], "--port", "0", "--request-log", request_log,
                                "--record-printers", printouts], env=env, stderr=subprocess.PIPE, text=True)
    app = None
    try:
        line = backend.stderr.readline()
        match = re.search(r"Listening on (http://127\.0\.0\.1:\d+)", line)
        if not match:
            raise AssertionError("demo backend did not start: " + line)
        base = match.group(1)
        # Keep reading the backend's console so it never blocks on a full pipe.
        threading.Thread(target=lambda: [None for _ in backend.stderr], daemon=True).start()

        bus = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                              "org.a11y.Bus.GetAddress"], capture_output=True)
        if bus.returncode != 0:
            private_session.skip("no accessibility bus")
        if shutil.which("setxkbmap"):
            subprocess.run(["setxkbmap", "de"], check=False)

        prefs = os.path.join(work, "preferences.json")
        with open(prefs, "w") as out:
            json.dump({"server_url": base}, out)
        env.update({"KELVARION_DEV_SERVER_URL": base, "KELVARION_HOSTING_DOMAIN": "kasse.localhost",
                    "KELVARION_CONFIG_FILE": os.path.join(work, "config.json"), "KELVARION_PREFS_FILE": prefs,
                    "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_QPA_PLATFORM": "xcb"})
        app = subprocess.Popen([os.environ["KPOS_APP_BINARY"]], env=app_environment(env), stdout=subprocess.DEVNULL,
                               stderr=open(os.path.join(work, "app.log"), "w"))
        driver = Driver(pyatspi, app.pid)
        driver.wait("the app on the accessibility bus", driver.find_app, 30)
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(app.pid)],
                                capture_output=True, text=True, timeout=30).stdout.split()
        if window:
            subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], check=False)

        driver.type_into("Benutzername", "chef")
        driver.type_into("Passwort", "demo1234")
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Anmelden")
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Anna Berger")
        for digit in "1234":
            driver.click(pyatspi.ROLE_PUSH_BUTTON, digit)
        # The demo's QR order at Tisch 11 is announced on the map by a notice that stays until it
        # is used or swiped away. Staff leave it be: every button below stays free to tap.
        driver.label_containing("Neue QR-Bestellung")
        # The QR order's slip is printed on the recorded printer and its units are marked printed
        # with a save of Tisch 11's cart: only saves after that count below.
        driver.wait("the QR order's slip", lambda: any(
            b"Liptauerbrot" in open(os.path.join(printouts, name), "rb").read()
            for name in os.listdir(printouts) if name.startswith("receipt-")))
        driver.wait("the QR order marked printed", lambda: any(
            line.startswith("PUT ") for line in open(request_log).read().splitlines()))
        with open(request_log) as log:
            before_tisch2 = len(log.read().splitlines())
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Tisch 2")

        driver.label("€73,95")
        driver.label("6")
        driver.label("Tisch 2")
        shots = os.environ.get("KPOS_SHOTS_DIR")
        if shots:
            subprocess.run(["import", "-window", "root", os.path.join(shots, "e2e-order-tisch2.png")], check=False)

        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Zurück")
        driver.node(pyatspi.ROLE_PUSH_BUTTON, "Tisch 1")
        driver.wait("the order screen gone", lambda: not driver.nodes(pyatspi.ROLE_LABEL, "€73,95"))
        time.sleep(0.5)
        with open(request_log) as log:
            requests = log.read().splitlines()
        puts = [r for r in requests[before_tisch2:] if r.startswith("PUT ")]
        if puts:
            raise AssertionError("the unchanged cart was saved: %s" % puts)
        if "GET /api/pos/cart" not in requests:
            raise AssertionError("the cart was never loaded: %s" % requests)

        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Tisch 1")
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Getränke")
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Bier")
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Pils 0,5")
        driver.label("€4,80")
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Pils 0,5")
        driver.label("€9,60")
        driver.label("2")
        driver.label("2 neu")
        if shots:
            subprocess.run(["import", "-window", "root", os.path.join(shots, "e2e-order-tisch1-pils.png")], check=False)
        driver.wait("the save of Tisch 1", lambda: any(
            line.startswith(("PUT /api/pos/cart", "POST /api/pos/cart")) for line in open(request_log).read().splitlines()))

        # The demo branch prints slips and shows the kitchen monitor: the beer (20 %) is on a bar
        # slip of the recorded printers and on the monitor. The QR notice is still there.
        driver.label_containing("Neue QR-Bestellung")
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Absenden")
        # The toast shows for a second only; the send's own test checks its text.
        driver.wait("the order screen gone", lambda: not driver.nodes(pyatspi.ROLE_LABEL, "€9,60"))
        driver.wait("the beer on a bar slip", lambda: any(
            b"Pils vom Fass 0,5 l" in open(os.path.join(printouts, name), "rb").read()
            for name in os.listdir(printouts) if name.startswith("bar-")))
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Menü öffnen")
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Küchen-Monitor")
        driver.label_containing("Pils vom Fass 0,5 l")
        if shots:
            subprocess.run(["import", "-window", "root", os.path.join(shots, "e2e-kitchen-monitor.png")], check=False)

        # The pay step: a beer at Tisch 3 reaches the checkout with its total and the branch's
        # default method; the way back finds the line still on the order screen.
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Zurück")
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Tisch 3")
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Getränke")
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Bier")
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Pils 0,5")
        driver.label("€4,80")
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Bezahlen")
        driver.label("GESAMT")
        driver.label("Zahlungsart: Bar")
        driver.wait("the checkout total", lambda: len(driver.nodes(pyatspi.ROLE_LABEL, "€4,80")) >= 1)
        if shots:
            subprocess.run(["import", "-window", "root", os.path.join(shots, "e2e-checkout-tisch3.png")], check=False)
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Zurück")
        driver.wait("the checkout gone", lambda: not driver.nodes(pyatspi.ROLE_LABEL, "GESAMT"))
        driver.label("€4,80")
        driver.label("Tisch 3")

        # Tisch 2 paid in cash: the success view, then the map; the invoice in the order history
        # and no open cart left at the seat.
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Zurück")
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Tisch 2")
        driver.label("€73,95")
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Bezahlen")
        driver.label("Zahlungsart: Bar")
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Bon drucken")
        driver.label("Zahlung erfolgreich!")
        if shots:
            subprocess.run(["import", "-window", "root", os.path.join(shots, "e2e-checkout-paid.png")], check=False)
        driver.node(pyatspi.ROLE_PUSH_BUTTON, "Tisch 1")
        with open(request_log) as log:
            checkouts = [r for r in log.read().splitlines() if r.startswith("POST /api/cart/checkout")]
        if len(checkouts) != 1:
            raise AssertionError("expected one checkout request: %s" % checkouts)
        request = urllib.request.Request(base + "/api/pos/cart?seatId=%2Fseat%2Ft2",
                                         headers={"Authorization": "Bearer " + token})
        cart = json.load(urllib.request.urlopen(request, timeout=10)).get("cart")
        if cart is not None and cart.get("status") in ("active", "checkout"):
            raise AssertionError("Tisch 2 still has an open cart: %s" % cart)
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Menü öffnen")
        driver.click(pyatspi.ROLE_PUSH_BUTTON, "Rechnungen")
        driver.label_containing("Tisch 2")
        driver.label_containing("73.95")
        if shots:
            subprocess.run(["import", "-window", "root", os.path.join(shots, "e2e-orders-after-payment.png")], check=False)
        # Staff close the window: the app must end by itself, with 0 (its leak check included).
        problem = window_close.close_app(app)
        if problem:
            with open(os.path.join(work, "app.log")) as console:
                print(console.read(), flush=True)
            raise AssertionError(problem)
        print("PASS: Tisch 2 shows 6 items for €73,95; back leads to the map without a save; "
              "two taps on Pils 0,5 at Tisch 1 show 2 items for €9,60 and \"2 neu\"; \"Absenden\" prints them on a bar slip and sends them to "
              "the kitchen monitor; Tisch 3's beer reaches the checkout (GESAMT €4,80, Zahlungsart: Bar) and back; "
              "Tisch 2 paid in cash shows \"Zahlung erfolgreich!\", returns to the map, leaves no open cart and "
              "its invoice is in the order history; closing the window ends the app with 0")
        return 0
    finally:
        if app is not None and app.poll() is None:
            window_close.close_app(app)
        backend.terminate()
        backend.wait(10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    if "--inner" in sys.argv:
        try:
            sys.exit(inner())
        except AssertionError as failure:
            print("FAIL: %s" % failure)
            sys.exit(1)
    outer()
