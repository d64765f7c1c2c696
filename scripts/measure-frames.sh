#!/usr/bin/env bash
# The order screen's opening, an added product and the way back to the map, timed by the app
# itself: runs the end-to-end walk of the order screen (tests/app/e2e_order_screen.py: sign in,
# open "Tisch 2", back, open "Tisch 1", tap "Pils 0,5" twice, "Absenden", the kitchen monitor,
# "Tisch 3" to the checkout and back, "Tisch 2" paid, ...) against a Release tree with
# KELVARION_FRAME_TIMING=1, prints the app's "[FrameTiming] " lines among the lines that tell
# which screen they belong to, and sums up the UI thread's CPU time per frame for each way onto
# the order screen (the first of the run and the return from the checkout apart), onto the
# checkout and onto the kitchen monitor, and each way back to the map (also apart: by the back
# arrow, after "Absenden", after a payment): the first frame after the tap or page change, and
# the heaviest of the frames after it within 700 ms (and while parts are still made). Needs what
# the walk needs (xvfb-run, dbus-run-session, xdotool, python3-pyatspi).
# Usage: measure-frames.sh <release build dir> [walks, default 1]
set -euo pipefail
build=$(cd "${1:?release build directory}" && pwd)
walks=${2:-1}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
summary="$work/frames.txt"
for walk in $(seq "$walks"); do
    log="$work/app-$walk.log"
    # The walk starts the app itself; this stand-in keeps the app's console (the walk's own copy
    # goes with its temporary folder).
    cat > "$work/app" <<WRAPPER
#!/bin/sh
exec "$build/src/kelvarion-pos" "\$@" 2>>"$log"
WRAPPER
    chmod +x "$work/app"
    KELVARION_FRAME_TIMING=1 KPOS_APP_BINARY="$work/app" KPOS_DEMO_BACKEND="$build/demo/kelvarion-demo-backend" \
        python3 "$(dirname "$0")/../tests/app/e2e_order_screen.py" || echo "[Frames] walk $walk ended with $?"
    echo "[Frames] walk $walk"
    grep -E "\[FrameTiming\]|\[Router\]|Navigat|OrderScreen|Tisch" "$log" || true
    echo "walk" >> "$summary"
    grep -E "\[FrameTiming\] Frames after .*page change to (order|map|checkout|monitor)\b" "$log" >> "$summary" || true
done
python3 - "$summary" <<'SUMMARY'
import re, statistics, sys
rows = {"order, first of the run": [], "order, later": [], "order, from the checkout": [],
        "back to the map": [], "map, by its back arrow": [], "map, after a send": [], "map, after a payment": [],
        "checkout": [], "kitchen monitor": []}
for line in open(sys.argv[1]):
    if line.strip() == "walk":
        maps, orders, previous = 0, 0, None
        continue
    match = re.search(r"(input \()?page change to (order|map|checkout|monitor)\)?: \d+ in [\d.]+ ms; "
                      r"UI-thread CPU the first ([\d.]+) ms, the heaviest after it ([\d.]+) ms", line)
    if not match:
        continue
    tapped, page, values = bool(match.group(1)), match.group(2), (float(match.group(3)), float(match.group(4)))
    if page == "order":
        orders += 1
        if previous == "checkout":
            rows["order, from the checkout"].append(values)
        else:
            rows["order, first of the run" if orders == 1 else "order, later"].append(values)
    elif page == "checkout":
        rows["checkout"].append(values)
    elif page == "monitor":
        rows["kitchen monitor"].append(values)
    else:
        maps += 1
        if maps > 1:  # the first map of a walk is built after signing in; the others are ways back
            rows["back to the map"].append(values)
            # A tap on the back arrow, or the page change that follows a send's or payment's reply
            way = "map, by its back arrow" if tapped else "map, after a payment" if previous == "checkout" \
                else "map, after a send"
            rows[way].append(values)
    previous = page
print("[Frames] UI-thread CPU per frame in ms: the first frame after the tap or page change, and the")
print("[Frames] heaviest of the frames after it")
for name, values in rows.items():
    if not values:
        continue
    firsts = [v[0] for v in values]
    heaviest = [v[1] for v in values]
    over = sum(1 for first, rest in values if max(first, rest) > 16.0)
    print("[Frames] %-27s n=%-3d first %.1f-%.1f (median %.1f), heaviest after it %.1f-%.1f (median %.1f), "
          "%d with a frame over 16 ms"
          % (name, len(values), min(firsts), max(firsts), statistics.median(firsts), min(heaviest), max(heaviest),
             statistics.median(heaviest), over))
SUMMARY
