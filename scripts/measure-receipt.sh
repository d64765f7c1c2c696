#!/usr/bin/env bash
# The customer receipt job beside its reference: bench_escpos's receipt of twelve lines with the
# cached logo (BM_CustomerReceiptJobCachedLogo, and without a logo) and the npm receipt encoder
# building the same receipt (bench/receipt_reference), in turns, `rounds` times; prints each
# round's CPU times and how many times faster the job is. The encoder is installed once into the
# build tree with npm (its version pinned by the lock file); without Node and npm nothing runs.
# Usage: measure-receipt.sh <release build dir> [rounds, default 3]
set -euo pipefail
build=$(cd "${1:?release build directory}" && pwd)
rounds=${2:-3}
reference_source="$(cd "$(dirname "$0")/../bench/receipt_reference" && pwd)"
reference="$build/receipt_reference"
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    echo "[Receipt] Node and npm are needed for the reference; skipped"
    exit 0
fi
if [ ! -d "$reference/node_modules/@point-of-sale/receipt-printer-encoder" ]; then
    mkdir -p "$reference"
    cp "$reference_source/package.json" "$reference_source/package-lock.json" "$reference/"
    if ! (cd "$reference" && npm ci --silent --no-audit --no-fund); then
        echo "[Receipt] The npm receipt encoder could not be installed; skipped"
        exit 0
    fi
fi
for round in $(seq "$rounds"); do
    node "$reference_source/receipt_reference.mjs" "$reference" > "$reference/round.txt"
    "$build/bench/bench_escpos" --benchmark_filter='BM_CustomerReceiptJob(CachedLogo|WithoutLogo)$' \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null \
        > "$reference/job.csv"
    python3 - "$round" "$reference/round.txt" "$reference/job.csv" <<'RATIO'
import csv, re, sys
reference = {}
for line in open(sys.argv[2]):
    match = re.match(r"\[Reference\] (receipt(?: without logo)?) ([\d.]+) us", line)
    if match:
        reference[match.group(1)] = float(match.group(2))
job = {}
for row in csv.reader(line for line in open(sys.argv[3]) if line.startswith('"BM_')):
    name, cpu, unit = row[0], float(row[3]), row[4]
    if name.endswith("_min") or name.endswith("_median"):
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[unit]
        job[name] = cpu * scale
for mine, theirs in (("BM_CustomerReceiptJobCachedLogo", "receipt"),
                     ("BM_CustomerReceiptJobWithoutLogo", "receipt without logo")):
    median = job.get(mine + "_median")
    if median is None or theirs not in reference:
        continue
    print("[Receipt] round %s: %-32s %7.2f us (median of 5), npm encoder %8.1f us: %.0f times faster"
          % (sys.argv[1], mine, median, reference[theirs], reference[theirs] / median))
RATIO
done
