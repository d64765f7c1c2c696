#!/usr/bin/env bash
# Builds the ZVT frame fuzz target with clang (libFuzzer + AddressSanitizer + UndefinedBehavior-
# Sanitizer) and runs it for 60 seconds (or the seconds given). Any crash, sanitizer report or
# broken property fails the script; the input that found it lands in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build/fuzz

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "${KPOS_JOBS:-$(nproc)}"

# A fresh working corpus from the seeds (the repository's seeds stay as they are).
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT
n=0
while IFS= read -r line; do
    case "$line" in '' | '#'*) continue ;; esac
    n=$((n + 1))
    escaped="$(printf '%s' "$line" | tr -d ' ' | sed 's/\(..\)/\\x\1/g')"
    printf "$escaped" > "$corpus/seed-$n"
done < fuzz/seeds.txt

mkdir -p "$build/artifacts"
echo "[Fuzz] Running fuzz_zvt_frames for ${seconds} s over $n seeds"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$build/fuzz_zvt_frames" -max_total_time="$seconds" -max_len=70000 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/" "$corpus"
echo "[Fuzz] No finding"
