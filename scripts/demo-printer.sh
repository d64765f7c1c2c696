#!/usr/bin/env bash
# Demo only: switches one of the demo's printers off or on again while scripts/run-demo.sh runs,
# to see what staff are told when one printer of a print server is down.
#
#   bash scripts/demo-printer.sh <receipt|kitchen|bar> <off|on>
#
# Off, the printer's port is closed and every job to it is refused; the other printers go on.
set -euo pipefail
printer="${1:-}"
switch="${2:-}"
case "$printer" in (receipt|kitchen|bar) ;; (*) echo "[DemoPrinter] ❌ Which printer: receipt, kitchen or bar" >&2; exit 2;; esac
case "$switch" in (off|on) ;; (*) echo "[DemoPrinter] ❌ Switch it off or on" >&2; exit 2;; esac

state="${XDG_STATE_HOME:-$HOME/.local/state}/kelvarion-pos-demo"
port="${KELVARION_DEMO_PORT:-8787}"
if [ ! -s "$state/api-token" ]; then
    echo "[DemoPrinter] ❌ No demo token in $state: start the demo first (bash scripts/run-demo.sh)" >&2
    exit 1
fi
command -v curl >/dev/null || { echo "[DemoPrinter] ❌ curl is needed" >&2; exit 1; }
# The token goes to curl on its standard input, never on a command line others can read.
printf 'Authorization: Bearer %s\n' "$(cat "$state/api-token")" |
    curl -sS --fail-with-body -H @- -X POST "http://127.0.0.1:$port/api/demo/printers/$printer/$switch"
echo
