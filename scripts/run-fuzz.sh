#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build/fuzz and runs each from its seed corpus
# for an equal share of SECONDS seconds (default 150 in all). TARGET names run
# only those (fuzz_records, fuzz_json_text, fuzz_commands, fuzz_catalog, fuzz_user_files,
# fuzz_server, fuzz_wire_reader). Fails on a crash, a hang or a sanitizer report; the failing
# input is left in build/fuzz/.
#   scripts/run-fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-150}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(fuzz_records fuzz_json_text fuzz_commands fuzz_catalog fuzz_user_files fuzz_server fuzz_wire_reader)
fi
share=$(( seconds / ${#targets[@]} ))
[ "$share" -ge 1 ] || share=1
dir=build/fuzz
export CC=clang CXX=clang++
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGORVANE_BUILD_FUZZ=ON -DGORVANE_BUILD_TESTS=OFF -DGORVANE_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" >/dev/null
cmake --build "$dir" --target "${targets[@]}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for target in "${targets[@]}"; do
  # Seeds are kept in fuzz/corpus/<name>;
  # new inputs go to build/fuzz/corpus/<name>.
  name=${target#fuzz_}
  seeds=fuzz/corpus/$name
  mkdir -p "$dir/corpus/$name"
  limits=(-max_len=65536)
  if [ "$target" = fuzz_server ]; then
    # Inputs up to the server's message limit (1 MiB), long ones tried from the start: deep
    # and large values only show past a few kilobytes.
    limits=(-max_len=1048576 -len_control=0)
  fi
  echo "== $target: $share s"
  "$dir/fuzz/$target" -max_total_time="$share" -timeout=10 -rss_limit_mb=2048 \
    "${limits[@]}" -print_final_stats=1 -artifact_prefix="$dir/$target-" \
    "$dir/corpus/$name" "$seeds"
done
