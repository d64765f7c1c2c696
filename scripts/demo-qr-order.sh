#!/usr/bin/env bash
# Demo only: a guest orders through the QR code at a demo table, while scripts/run-demo.sh runs.
# The table map shows "Neue QR-Bestellung - <Tisch>" at its next refresh (within 5 seconds) and
# prints the kitchen slip to the demo's printouts folder.
#
#   bash scripts/demo-qr-order.sh [seat id] [product id] [quantity]
#
# Defaults: one "Cola 0,33 l" (p-cola) at "Tisch 4" (/seat/t4). Seats and products are the demo's
# (demo/data/business.json and demo/data/catalog.json).
set -euo pipefail
seat="${1:-/seat/t4}"
product="${2:-p-cola}"
quantity="${3:-1}"
case "$quantity" in (''|*[!0-9]*) echo "[DemoQrOrder] ❌ The quantity must be a whole number" >&2; exit 2;; esac
case "$seat" in (/seat/*) ;; (*) seat="/seat/$seat";; esac
for id in "$seat" "$product"; do
    case "$id" in (*[!A-Za-z0-9/_-]*) echo "[DemoQrOrder] ❌ Unexpected id: $id" >&2; exit 2;; esac
done

state="${XDG_STATE_HOME:-$HOME/.local/state}/kelvarion-pos-demo"
port="${KELVARION_DEMO_PORT:-8787}"
if [ ! -s "$state/api-token" ]; then
    echo "[DemoQrOrder] ❌ No demo token in $state: start the demo first (bash scripts/run-demo.sh)" >&2
    exit 1
fi
command -v curl >/dev/null || { echo "[DemoQrOrder] ❌ curl is needed" >&2; exit 1; }
body=$(printf '{"seatId":"%s","productId":"%s","quantity":%d}' "$seat" "$product" "$quantity")
# The token goes to curl on its standard input, never on a command line others can read.
printf 'Authorization: Bearer %s\n' "$(cat "$state/api-token")" |
    curl -sS --fail-with-body -H @- -H 'Content-Type: application/json' \
        -X POST --data "$body" "http://127.0.0.1:$port/api/demo/qr-order"
echo
