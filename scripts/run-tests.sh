#!/usr/bin/env bash
# Builds and runs the whole test suite. With GORVANE_SANITIZE=ON (as CI sets)
# the build uses AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
sanitize=${GORVANE_SANITIZE:-OFF}
werror=${GORVANE_WERROR:-OFF}
dir=build/tests-$( [ "$sanitize" = ON ] && echo asan || echo plain )
# Line tables only, compressed debug sections and one test executable per top
# test folder: a sanitizer test executable is some 350 MB, and one per
# tests/<Top>/<Sub> (about a hundred) took over 30 GB of disk.
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_EXE_LINKER_FLAGS=-Wl,--compress-debug-sections=zlib \
  -DGORVANE_SANITIZE="$sanitize" -DGORVANE_WERROR="$werror" -DGORVANE_BUILD_TESTS=ON \
  -DGORVANE_TEST_EXE_PER_FOLDER=OFF >/dev/null
cmake --build "$dir"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$dir"
# On CI a failed test is run once more; the log still shows the first failure.
retry=()
[ "${CI:-}" = true ] && retry=(--repeat until-pass:2)
ctest --output-on-failure -j"$(nproc)" --timeout 300 "${retry[@]}"
