#!/usr/bin/env bash
# The order screen's opening and an added product, timed by the app itself: runs the end-to-end
# walk of the order screen (tests/app/e2e_order_screen.py: sign in, open "Tisch 2", back, open
# "Tisch 1", tap "Pils 0,5" twice, ...) against a Release tree with KELVARION_FRAME_TIMING=1 and
# prints the app's console from the first tap on a table, its "[FrameTiming] " lines among the
# lines that tell which screen they belong to. Needs what the walk needs (xvfb-run,
# dbus-run-session, xdotool, python3-pyatspi).
# Usage: measure-frames.sh <release build dir>
set -euo pipefail
build=$(cd "${1:?release build directory}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log="$work/app.log"
# The walk starts the app itself; this stand-in keeps the app's console (the walk's own copy
# goes with its temporary folder).
cat > "$work/app" <<WRAPPER
#!/bin/sh
exec "$build/src/kelvarion-pos" "\$@" 2>>"$log"
WRAPPER
chmod +x "$work/app"
KELVARION_FRAME_TIMING=1 KPOS_APP_BINARY="$work/app" KPOS_DEMO_BACKEND="$build/demo/kelvarion-demo-backend" \
    python3 "$(dirname "$0")/../tests/app/e2e_order_screen.py" || echo "[Frames] the walk ended with $?"
grep -E "\[FrameTiming\]|\[Router\]|Navigat|OrderScreen|Tisch" "$log" || true
