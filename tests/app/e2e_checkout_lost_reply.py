#!/usr/bin/python3
"""A cash checkout whose reply is lost after the backend booked it, walked as staff would: sign
in, open "Tisch 2", "Bezahlen", "Bon drucken". Between the till and the demo backend runs
scripts/unreliable_network_proxy.py, which drops the connection of the checkout request once the
backend has answered. The till finds the booking in the seat's cart, says so, opens the cash
drawer, reprints the receipt and returns to the map; then staff open "Tisch 3" and go back. The
till must still be running all along and end with 0 when its window is closed: a process that
ends fails the walk. The backend has booked one invoice for the table.

Runs against any build of the app: AddressSanitizer does not see a bad read inside the C++
library, where a build without it ends at once (`malloc(): unaligned tcache chunk detected`).
Runs in its own Xvfb with its own accessibility bus; exits 77 (skipped) when a tool, a binary or
the bus is missing.

Environment: KPOS_APP_BINARY and KPOS_DEMO_BACKEND; optional KPOS_SHOTS_DIR."""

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

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "atspi"))
import private_session  # noqa: E402

# ESC p: the drawer kick, as the till sends it to its own printer.
DRAWER_KICK = b"\x1bp"
PROXY = os.path.join(HERE, "..", "..", "scripts", "unreliable_network_proxy.py")


def outer():
    private_session.run_inner(__file__)


def drain(stream):
    """Keeps reading a console so that its program never blocks on a full pipe."""
    threading.Thread(target=lambda: [None for _ in stream], daemon=True).start()


def start_backend(env, work):
    backend = subprocess.Popen([os.environ["KPOS_DEMO_BACKEND"], "--port", "0", "--request-log",
                                os.path.join(work, "requests.log"), "--record-printers",
                                os.path.join(work, "printouts")], env=env, stderr=subprocess.PIPE, text=True)
    base, receipt_port = None, None
    for _ in range(20):
        line = backend.stderr.readline()
        base = base or (re.search(r"Listening on (http://127\.0\.0\.1:\d+)", line) or [None, None])[1]
        found = re.search(r"Recording printers: receipt 127\.0\.0\.1:(\d+)", line)
        if found:
            receipt_port = int(found.group(1))
        if base and receipt_port:
            drain(backend.stderr)
            return backend, base, receipt_port
    raise AssertionError("the demo backend did not start")


def start_proxy(base, work):
    """The proxy drops the first checkout's reply after the backend has booked it."""
    proxy = subprocess.Popen(["/usr/bin/python3", PROXY, "--backend", base, "--log", os.path.join(work, "proxy.log"),
                              "--max-body", "160", "--rule", "POST /api/cart/checkout drop-after-answer 1"],
                             stdout=subprocess.PIPE, text=True)
    port = proxy.stdout.readline().strip()
    if not port.isdigit():
        raise AssertionError("the proxy did not start: %r" % port)
    drain(proxy.stdout)
    return proxy, "http://127.0.0.1:" + port


def get_json(base, token, path):
    request = urllib.request.Request(base + path, headers={"Authorization": "Bearer " + token})
    return json.load(urllib.request.urlopen(request, timeout=10))


def invoices_of_tisch2(base, token):
    orders = get_json(base, token, "/api/pos/orders/mitte")
    orders = orders.get("orders", orders) if isinstance(orders, dict) else orders
    return [order for order in orders if str(order.get("seatId", "")).endswith("t2")]


def inner():
    import atspi_driver as d

    work = tempfile.mkdtemp(prefix="kpos-e2e-lost-")
    token = secrets.token_hex(64)
    env = dict(os.environ)
    env.update({"KELVARION_API_TOKEN": token, "XDG_RUNTIME_DIR": work})
    backend, proxy, app = None, None, None
    shots = os.environ.get("KPOS_SHOTS_DIR")

    def alive(step):
        if app.process.poll() is not None:
            raise d.Failure("the till ended (exit %s) %s" % (app.process.returncode, step))

    try:
        backend, base, receipt_port = start_backend(env, work)
        proxy, proxied = start_proxy(base, work)
        invoices_before = len(invoices_of_tisch2(base, token))
        # The till's own printer is the demo's receipt printer, with its cash drawer.
        prefs = os.path.join(work, "preferences.json")
        with open(prefs, "w") as out:
            json.dump({"server_url": proxied, "use_backend_printer_settings": False,
                       "printer_connection_type": "network", "printer_ip": "127.0.0.1",
                       "printer_port": receipt_port, "cash_drawer_enabled": True}, out)
        d.start_accessibility_bus()
        if shutil.which("setxkbmap"):
            subprocess.run(["setxkbmap", "de"], check=False)
        app = d.App(os.environ["KPOS_APP_BINARY"], [], {
            "KELVARION_API_TOKEN": token, "KELVARION_DEV_SERVER_URL": proxied,
            "KELVARION_HOSTING_DOMAIN": "kasse.localhost", "KELVARION_CONFIG_FILE": os.path.join(work, "config.json"),
            "KELVARION_PREFS_FILE": prefs, "XDG_RUNTIME_DIR": work})

        d.log("login")
        app.type_into("Benutzername", "chef")
        app.type_into("Passwort", "demo1234")
        app.click("Anmelden", ["push button", "button"])
        app.click("Anna Berger")
        for digit in "1234":
            app.click(digit, ["push button", "button"])
        d.log("Tisch 2 to the checkout")
        app.click("Tisch 2")
        app.wait_for("€73,95")
        app.click("Bezahlen", ["push button", "button"])
        app.wait_for("Zahlungsart: Bar")
        app.click("Bon drucken", ["push button", "button"])
        d.log("the reply is lost: the till looks for the booking")
        app.wait_containing("Geprüft: Die Zahlung wurde gebucht (Rechnung ", timeout=40)
        if shots:
            d.screenshot(os.path.join(shots, "e2e-lost-reply-found.png"))
        alive("after the booking was found")
        d.log("back on the map")
        app.wait_for("Tisch 3", ["push button", "button"], timeout=30)
        # The fault this walk was written for ended the till one to five seconds after the
        # booking had settled.
        time.sleep(6)
        alive("after the found booking")
        d.log("one more table")
        app.click("Tisch 3", ["push button", "button"])
        app.wait_for("Bezahlen", ["push button", "button"])
        app.click("Zurück", ["push button", "button"])
        app.wait_for("Tisch 2", ["push button", "button"])
        time.sleep(2)
        alive("after opening another table")

        d.log("what the backend booked")
        with open(os.path.join(work, "requests.log")) as log:
            checkouts = [r for r in log.read().splitlines() if r.startswith("POST /api/cart/checkout")]
        if len(checkouts) != 1:
            raise d.Failure("expected one checkout request at the backend: %s" % checkouts)
        invoices = invoices_of_tisch2(base, token)
        if len(invoices) != invoices_before + 1:
            raise d.Failure("expected one new invoice of Tisch 2, found %d" % (len(invoices) - invoices_before))
        cart = get_json(base, token, "/api/pos/cart?seatId=%2Fseat%2Ft2").get("cart")
        if cart is not None and cart.get("status") in ("active", "checkout"):
            raise d.Failure("Tisch 2 still has an open cart: %s" % cart)
        printouts = os.path.join(work, "printouts")
        jobs = [open(os.path.join(printouts, name), "rb").read() for name in sorted(os.listdir(printouts))
                if name.startswith("receipt-")]
        if not any(DRAWER_KICK in job for job in jobs):
            raise d.Failure("the cash drawer was not opened")
        if not any(b"73,95" in job for job in jobs):
            raise d.Failure("no receipt of Tisch 2 was printed")
    except BaseException:
        if app is not None:
            app.stop(quietly=True)
            with open(os.path.join(work, "proxy.log")) as log:
                print(log.read(), flush=True)
        raise
    finally:
        if proxy is not None:
            proxy.terminate()
            proxy.wait(10)
        if backend is not None:
            backend.terminate()
            backend.wait(10)
    d.log("closing the window")
    app.stop()
    shutil.rmtree(work, ignore_errors=True)
    print("PASS: Tisch 2 paid in cash with its reply lost: the till found the booking (one invoice), opened "
          "the cash drawer, printed the receipt, returned to the map, opened Tisch 3 and ended with 0 on its window's close")
    return 0


if __name__ == "__main__":
    if "--inner" in sys.argv:
        import atspi_driver

        try:
            sys.exit(inner())
        except (AssertionError, atspi_driver.Failure) as failure:
            print("FAIL: %s" % failure)
            sys.exit(1)
    outer()
