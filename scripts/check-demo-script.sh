#!/usr/bin/env bash
# The demo script must refuse a demo port that another program holds, instead of starting the
# app against whatever answers there. Needs a built Release tree (scripts/test.sh makes one).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
port=$((20000 + RANDOM % 20000))
token=$(head -c 64 /dev/urandom | od -An -tx1 | tr -d ' \n')
KELVARION_API_TOKEN=$token "$build/demo/kelvarion-demo-backend" --port "$port" >/dev/null 2>&1 &
holder=$!
trap 'kill $holder 2>/dev/null || true' EXIT
held=no
for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then held=yes; break; fi
    sleep 0.1
done
if [ "$held" != yes ]; then
    echo "[DemoCheck] ❌ The demo backend holding port $port did not start"
    exit 1
fi

set +e
# Bounded: should the check ever fail to stop the script, the app must not run on unseen.
output=$(KELVARION_DEMO_PORT=$port XDG_STATE_HOME="$(mktemp -d)" timeout 600 bash scripts/run-demo.sh 2>&1 </dev/null)
status=$?
set -e
if [ "$status" -ne 0 ] && grep -q "already in use" <<<"$output" && grep -q "KELVARION_DEMO_PORT" <<<"$output"; then
    echo "[DemoCheck] A taken demo port stops the demo script: passed"
else
    echo "[DemoCheck] ❌ run-demo.sh with port $port taken exited $status:"
    echo "$output" | tail -20
    exit 1
fi
