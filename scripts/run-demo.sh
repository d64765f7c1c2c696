#!/usr/bin/env bash
# Installs what is missing, builds, starts the demo backend on 127.0.0.1 and the app against it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build=build/app
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKPOS_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target kelvarion-pos kelvarion-demo-backend

# The demo's own state: a token and a ZVT terminal password made on first run (never printed),
# preferences of the demo till.
state="${XDG_STATE_HOME:-$HOME/.local/state}/kelvarion-pos-demo"
mkdir -p "$state"
chmod 700 "$state"
if [ ! -s "$state/api-token" ]; then
    (umask 077; head -c 64 /dev/urandom | od -An -tx1 | tr -d ' \n' > "$state/api-token")
fi
if [ ! -s "$state/zvt-password" ]; then
    (umask 077; printf '%06d' "$(( $(od -An -N4 -tu4 /dev/urandom | tr -d ' ') % 1000000 ))" > "$state/zvt-password")
fi
port="${KELVARION_DEMO_PORT:-8787}"

export KELVARION_API_TOKEN="$(cat "$state/api-token")"
export KELVARION_ZVT_PASSWORD="$(cat "$state/zvt-password")"
export KELVARION_DEV_SERVER_URL="http://127.0.0.1:$port"
export KELVARION_HOSTING_DOMAIN="${KELVARION_HOSTING_DOMAIN:-kasse.localhost}"
export KELVARION_CONFIG_FILE="$state/config.json"
export KELVARION_PREFS_FILE="$state/preferences.json"

"$build/demo/kelvarion-demo-backend" --port "$port" &
backend=$!
trap 'kill $backend 2>/dev/null || true' EXIT

app="$build/src/kelvarion-pos"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "[Demo] No display found: running the app in a virtual X server (xvfb-run)."
    xvfb-run -a -s "-screen 0 1280x800x24" "$app" "$@"
else
    "$app" "$@"
fi
