#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: a normal build, then a build with
# AddressSanitizer and UndefinedBehaviorSanitizer (a coroutine resumed on a screen that is gone
# is this design's main crash risk; the sanitizer run catches it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$(mktemp -d)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"

run_suite() {
    local dir=$1; shift
    echo "[Test] Building $dir"
    # Debug keeps assertions; -g1 (line tables only) keeps stack traces readable and links fast.
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    echo "[Test] Running $dir"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite build/test
run_suite build/asan -DKPOS_SANITIZE=ON -DKPOS_BUILD_BENCH=OFF
