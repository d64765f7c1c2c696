#!/usr/bin/env bash
# Installs what is missing, then:
#  1. builds every test with AddressSanitizer and UndefinedBehaviorSanitizer (float-to-integer
#     overflow included) and runs them all: a coroutine resumed on a screen that is gone is this
#     design's main crash risk, and the sanitizers catch it;
#  2. builds the app, the demo backend and every benchmark in Release and runs each benchmark
#     briefly, so that neither the optimised build nor a benchmark can rot unseen; checks that
#     the demo script refuses a taken port; walks a payment whose reply is lost against the
#     Release app once the sanitizer tests are done;
#  3. fuzzes the card terminal's frame decoding for a minute (a finding fails the run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$(mktemp -d)"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
started=$SECONDS

# The Release tree and the fuzzing run beside the sanitizer tree, at a lower priority: the
# sanitizer tree's build is the longest path, and the others fill the cores it leaves idle (its
# serial start, its last links). Their output is shown when each has finished.
logs="$(mktemp -d)"
export jobs
release_and_benchmarks() {
    set -euo pipefail
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKPOS_BUILD_TESTS=OFF >/dev/null
    cmake --build build/release -j "$jobs"
    echo "[Test] Running the benchmarks once"
    bash scripts/run-benchmarks.sh build/release --quick
    bash scripts/check-demo-script.sh
}
export -f release_and_benchmarks
echo "[Test] Building build/release and fuzzing the ZVT frames beside build/asan"
# Each in a process group of its own, so that a failure here can stop it with its compilers.
setsid -w nice -n 10 bash -c release_and_benchmarks >"$logs/release.log" 2>&1 &
release_job=$!
KPOS_JOBS="$jobs" setsid -w nice -n 10 bash scripts/fuzz-zvt.sh 60 >"$logs/fuzz.log" 2>&1 &
fuzz_job=$!
trap 'kill -- -$release_job -$fuzz_job 2>/dev/null || true' EXIT

echo "[Test] Building build/asan"
# Debug keeps assertions; -g1 (line tables only) keeps stack traces readable and links fast.
# With the end-to-end tests: the real app driven from outside in a private Xvfb and D-Bus
# session each, so they need no display.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DKPOS_SANITIZE=ON -DKPOS_E2E=ON >/dev/null
cmake --build build/asan -j "$jobs"
# Prints a background job's output and fails the run when the job failed.
finish() {
    local name=$1 job=$2 status=0
    wait "$job" || status=$?
    echo "[Test] ---- $name ----"
    cat "$logs/$name.log"
    if [ "$status" -ne 0 ]; then
        echo "[Test] ❌ $name failed (exit $status)"
        exit "$status"
    fi
}
finish release "$release_job"
finish fuzz "$fuzz_job"
trap - EXIT

# The tests run once the other jobs are done: some tests time their rounds, and a two-core
# machine busy with compiling made one miss its round. Three per core: most of a test's time is
# spent waiting on its fake servers and timers (on two cores 118 s one per core, 52 s three).
echo "[Test] Running build/asan"
ctest --test-dir build/asan --output-on-failure -j "$((jobs * 3))"

# One walk once more against the Release app and demo: a payment whose reply is lost, settled by
# finding the booking. AddressSanitizer does not see a bad read inside the C++ library, which
# ended the optimised till seconds after such a booking.
echo "[Test] Running the lost-reply walk against build/release"
walk=0
KPOS_APP_BINARY="$PWD/build/release/src/kelvarion-pos" \
    KPOS_DEMO_BACKEND="$PWD/build/release/demo/kelvarion-demo-backend" \
    /usr/bin/python3 tests/app/e2e_checkout_lost_reply.py || walk=$?
if [ "$walk" -eq 77 ]; then
    echo "[Test] The lost-reply walk was skipped (see above)"
elif [ "$walk" -ne 0 ]; then
    echo "[Test] ❌ The lost-reply walk failed against build/release"
    exit "$walk"
fi

echo "[Test] Done in $((SECONDS - started)) s"
