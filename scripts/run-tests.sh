#!/usr/bin/env bash
# Builds and runs the whole test suite. With GORVANE_SANITIZE=ON (as CI sets)
# the build uses AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
sanitize=${GORVANE_SANITIZE:-OFF}
werror=${GORVANE_WERROR:-OFF}
dir=build/tests-$( [ "$sanitize" = ON ] && echo asan || echo plain )
# Line tables only and compressed debug sections: about a hundred sanitizer
# test executables would otherwise take over 40 GB of disk.
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_EXE_LINKER_FLAGS=-Wl,--compress-debug-sections=zlib \
  -DGORVANE_SANITIZE="$sanitize" -DGORVANE_WERROR="$werror" -DGORVANE_BUILD_TESTS=ON >/dev/null
cmake --build "$dir"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$dir"
# On CI a failed test is run once more; the log still shows the first failure.
retry=()
[ "${CI:-}" = true ] && retry=(--repeat until-pass:2)
ctest --output-on-failure -j"$(nproc)" --timeout 300 "${retry[@]}"
