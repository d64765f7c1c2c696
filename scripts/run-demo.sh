#!/usr/bin/env bash
# Installs what is missing, builds, starts the demo backend on 127.0.0.1 and the app against it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKPOS_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target kelvarion-pos kelvarion-demo-backend

# The demo's own state: a token, a ZVT terminal password and a receipt signing key made on first
# run (never printed), preferences of the demo till.
state="${XDG_STATE_HOME:-$HOME/.local/state}/kelvarion-pos-demo"
mkdir -p "$state"
chmod 700 "$state"
if [ ! -s "$state/api-token" ]; then
    (umask 077; head -c 64 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$state/api-token")
fi
if [ ! -s "$state/zvt-password" ]; then
    (umask 077; printf '%06d' "$(( $(od -An -N4 -tu4 /dev/urandom | tr -d ' ') % 1000000 ))" > "$state/zvt-password")
fi
if [ ! -s "$state/receipt-signing-key" ]; then
    (umask 077; od -An -N13 -tx1 /dev/urandom | tr -d ' \n' | cut -c1-25 > "$state/receipt-signing-key")
fi
port="${KELVARION_DEMO_PORT:-8787}"

export KELVARION_API_TOKEN="$(cat "$state/api-token")"
export KELVARION_ZVT_PASSWORD="$(cat "$state/zvt-password")"
export KELVARION_RECEIPT_SIGNING_KEY="$(cat "$state/receipt-signing-key")"
export KELVARION_DEV_SERVER_URL="http://127.0.0.1:$port"
export KELVARION_HOSTING_DOMAIN="${KELVARION_HOSTING_DOMAIN:-kasse.localhost}"
export KELVARION_RECEIPT_PORTAL_URL="${KELVARION_RECEIPT_PORTAL_URL:-http://127.0.0.1:$port/portal}"
# No card reader on the desktop: the demo lets SumUp payments be simulated.
export KELVARION_SUMUP_SIMULATION=1
export KELVARION_CONFIG_FILE="$state/config.json"
export KELVARION_PREFS_FILE="$state/preferences.json"

# Something else on the demo port would stand in for the backend: stop instead.
port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; }
if port_taken; then
    echo "[Demo] ❌ Port $port on 127.0.0.1 is already in use (another demo still running?)." >&2
    echo "[Demo]    Stop that program, or choose another port: KELVARION_DEMO_PORT=8788 bash scripts/run-demo.sh" >&2
    exit 1
fi

# Qt wants a private runtime folder; a desktop session has one, a plain shell may not.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$state/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
fi

# The demo's receipt, kitchen and bar printers record what they get in this folder.
printouts="$state/printouts"
echo "[Demo] Printouts (ESC/POS bytes) go to $printouts"
# The demo keeps its business in memory, but what it printed stays: the printouts are numbered on
# from the folder's last, and the due pre-orders printed once are kept in the state folder.
"$build/demo/kelvarion-demo-backend" --port "$port" --record-printers "$printouts" --state "$state" &
backend=$!
trap 'kill $backend 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    port_taken && break
    kill -0 "$backend" 2>/dev/null || { echo "[Demo] ❌ The demo backend did not start (port $port, KELVARION_DEMO_PORT)." >&2; exit 1; }
    sleep 0.1
done

app="$build/src/kelvarion-pos"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "[Demo] No display found: the app runs in a virtual X server (xvfb-run) that you cannot see."
    echo "[Demo] To look at it, take a screenshot from another shell:"
    echo "[Demo]     DISPLAY=\$(ls /tmp/.X11-unix | sed -n 's/^X/:/p' | tail -1) import -window root shot.png"
    echo "[Demo] Ctrl-C stops the app and the demo backend."
    xvfb-run -a -s "-screen 0 1280x800x24" "$app" "$@"
else
    "$app" "$@"
fi
