#!/usr/bin/env bash
# A ThreadSanitizer run of the tests whose code crosses threads: the realtime
# socket (receive threads), the HTTP client (its curl worker), the
# notification service (socket notices handed to the main thread) and the chat
# (its message list filled on the receive thread, the conversation window's
# worker handing messages to the main thread), and a socket notice's
# subscription ended on one thread while another invokes, and the standalone
# server's match strands (the pool's own tests, and the two-player battles
# over the network, whose server and clients are built with it too). A build
# of its own with only those test executables; any reported race fails it.
# Usage: scripts/run-tsan.sh [-jN]
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${1:-}
dir=build/tsan
cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DGORVANE_TSAN=ON -DGORVANE_SANITIZE=OFF -DGORVANE_WERROR="${GORVANE_WERROR:-OFF}" \
  -DGORVANE_BUILD_TESTS=ON >/dev/null
cmake --build "$dir" $jobs --target test_platform_gameserver test_platform_http test_backend_systems \
  test_backend_chat test_app_chat test_platform_services test_serverapp_strands \
  test_serverapp_twoplayers
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
"$dir/tests/test_platform_gameserver"
"$dir/tests/test_platform_http"
"$dir/tests/test_backend_systems" --gtest_filter='NotificationSystemTest.*'
"$dir/tests/test_backend_chat"
"$dir/tests/test_app_chat"
"$dir/tests/test_platform_services" --gtest_filter='SubscriptionTest.*'
"$dir/tests/test_serverapp_strands"
# The server and the clients are processes of their own: their reports go to files, and any
# report fails the run.
rm -f "$dir"/tsan-children.*
TSAN_OPTIONS="$TSAN_OPTIONS:log_path=$PWD/$dir/tsan-children" "$dir/tests/test_serverapp_twoplayers"
if ls "$dir"/tsan-children.* >/dev/null 2>&1; then
  cat "$dir"/tsan-children.*
  exit 1
fi
echo "ThreadSanitizer: no data race in the socket, HTTP, notification, chat, subscription and match strand tests"
