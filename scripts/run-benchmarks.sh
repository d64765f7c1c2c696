#!/usr/bin/env bash
# Runs every benchmark of a Release tree: `run-benchmarks.sh <build dir> [--quick]`.
# --quick runs each case for a moment only (CI: proves they still build and run). Without it the
# customer receipt job is also set beside its npm reference (measure-receipt.sh, with Node).
set -euo pipefail
build=${1:?build directory}
extra=()
[ "${2:-}" = "--quick" ] && extra+=(--benchmark_min_time=0.001)
shopt -s nullglob
benches=("$build"/bench/bench_*)
[ ${#benches[@]} -gt 0 ] || { echo "[Bench] No benchmarks in $build/bench"; exit 1; }
for bench in "${benches[@]}"; do
    [ -x "$bench" ] && [ -f "$bench" ] || continue
    echo "[Bench] $(basename "$bench")"
    "$bench" "${extra[@]}"
done
if [ "${2:-}" != "--quick" ]; then
    echo "[Bench] the customer receipt beside the npm receipt encoder"
    bash "$(dirname "$0")/measure-receipt.sh" "$build" 1
fi
