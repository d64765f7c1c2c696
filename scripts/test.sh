#!/usr/bin/env bash
# Installs what is missing, then:
#  1. builds every test with AddressSanitizer and UndefinedBehaviorSanitizer (float-to-integer
#     overflow included) and runs them all: a coroutine resumed on a screen that is gone is this
#     design's main crash risk, and the sanitizers catch it;
#  2. builds the app, the demo backend and every benchmark in Release and runs each benchmark
#     briefly, so that neither the optimised build nor a benchmark can rot unseen; checks that
#     the demo script refuses a taken port;
#  3. fuzzes the card terminal's frame decoding for a minute (a finding fails the run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$(mktemp -d)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
started=$SECONDS

echo "[Test] Building build/asan"
# Debug keeps assertions; -g1 (line tables only) keeps stack traces readable and links fast.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DKPOS_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
echo "[Test] Running build/asan"
ctest --test-dir build/asan --output-on-failure -j "$jobs"

echo "[Test] Building build/release"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKPOS_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$jobs"
echo "[Test] Running the benchmarks once"
bash scripts/run-benchmarks.sh build/release --quick
bash scripts/check-demo-script.sh

echo "[Test] Fuzzing the ZVT frames"
KPOS_JOBS="$jobs" bash scripts/fuzz-zvt.sh 60

echo "[Test] Done in $((SECONDS - started)) s"
