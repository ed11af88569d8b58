#!/usr/bin/env bash
# Builds the record fuzzer with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs it for SECONDS seconds
# (default 60) from the seed corpus in fuzz/corpus. Fails on a crash, a hang
# or a sanitizer report; the failing input is left in build/fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
dir=build/fuzz
export CC=clang CXX=clang++
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGORVANE_BUILD_FUZZ=ON -DGORVANE_BUILD_TESTS=OFF -DGORVANE_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$dir" --target fuzz_records
mkdir -p "$dir/corpus"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# New inputs go to build/fuzz/corpus; fuzz/corpus holds the seeds.
"$dir/fuzz/fuzz_records" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=65536 -print_final_stats=1 -artifact_prefix="$dir/" "$dir/corpus" fuzz/corpus
