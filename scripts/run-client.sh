#!/usr/bin/env bash
# Builds the client and runs its main job: the headless client boots on the
# embedded game server and the sample content. Extra arguments go to the client
# (for example: --script app/scripts/main-job.txt, or --interactive).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target gorvane
if [ $# -eq 0 ]; then
  # One battle seed, so the job's battle is the same on every run.
  set -- --script app/scripts/main-job.txt --seed 1
  # The main job starts as a first run on this device: a fresh user data
  # folder (preferences, secure store, device id), removed afterwards.
  if [ -z "${GORVANE_USER_DATA:-}" ]; then
    GORVANE_USER_DATA=$(mktemp -d)
    export GORVANE_USER_DATA
    trap 'rm -rf "$GORVANE_USER_DATA"' EXIT
  fi
fi
build/release/app/gorvane "$@"
