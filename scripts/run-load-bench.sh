#!/usr/bin/env bash
# The network load benchmark: builds the standalone game server, bench_network_load and the
# reference server (optimised). For each N given (default 10 100 500) it starts the server on a
# free loopback port and the reference server beside it (a minimal Boost.Beast server with the
# same 4 I/O threads, answering with the game server's own answers), runs N headless clients
# against each for SECONDS (default 20), and prints the server's resident memory before the load,
# at its end and RSS_WAIT seconds later (default 30; several times may be given, in order). Then
# it holds IDLE sockets (default 2000; several counts may be given, each on a fresh server) with
# heartbeats. Every count, time and socket stays on loopback and ends by itself. Figures:
# docs/PERFORMANCE.md (scripts/make-performance-doc.sh runs this script).
#   scripts/run-load-bench.sh [SECONDS] [N...]      (IDLE="2000 10000" RSS_WAIT="30 60" in the
#   environment)
# With SAME_ACCOUNTS=S, each server first takes the same load for S seconds and is left until it
# has nothing left of it (SETTLE seconds, default 100: the matches' disconnect wait and clean-up):
# "before" is then the idle figure of a server that already holds the load's accounts ("fresh" the
# one before that load), and the measured load signs in those accounts instead of new ones.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10 100 500)
read -r -a idle <<< "${IDLE:-2000}"
read -r -a rss_wait <<< "${RSS_WAIT:-30}"
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DGORVANE_BUILD_TESTS=OFF -DGORVANE_BUILD_BENCH=ON >/dev/null
cmake --build build/release --target gorvane-server bench_network_load bench_reference_server
ulimit -n 65536 2>/dev/null || true

rss() { sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$1/status"; }

# Starts a program that prints "listening on ADDRESS"; sets pid and address.
start() {
  local out
  out=$(mktemp)
  "$@" > "$out" 2>/dev/null &
  pid=$!
  for _ in $(seq 100); do grep -q '^listening on ' "$out" && break; sleep 0.1; done
  address=$(sed -n 's/^listening on \([^ ]*\).*/\1/p' "$out")
  rm -f "$out"
  [ -n "$address" ] || { echo "run-load-bench: $1 did not start" >&2; exit 1; }
}

# SERVER_PRELOAD (a library) runs the load's game server with it preloaded (another allocator);
# SERVER_ARGS are more options for every game server started here (e.g. "--match-threads 0").
server_env=(env)
read -r -a server_args <<< "${SERVER_ARGS:-}"
[ -z "${SERVER_PRELOAD:-}" ] || server_env+=("LD_PRELOAD=$SERVER_PRELOAD")
for n in "${counts[@]}"; do
  start "${server_env[@]}" build/release/ServerApp/gorvane-server --port 0 --threads 4 \
    "${server_args[@]}"
  server=$pid server_address=$address
  start build/release/bench/bench_reference_server --upstream "$server_address" --threads 4
  reference=$pid reference_address=$address
  accounts=()
  fresh=""
  if [ -n "${SAME_ACCOUNTS:-}" ]; then
    fresh=" fresh=$(rss "$server")KiB"
    accounts=(--accounts "same-$n-$$")
    build/release/bench/bench_network_load --address "$server_address" --clients "$n" \
      --seconds "$SAME_ACCOUNTS" "${accounts[@]}" > /dev/null
    sleep "${SETTLE:-100}"
  fi
  before=$(rss "$server")
  echo -n "server:    "
  build/release/bench/bench_network_load --address "$server_address" --clients "$n" --seconds "$seconds" \
    "${accounts[@]}"
  after=$(rss "$server")
  ended=$(date +%s.%N)
  echo -n "reference: "
  build/release/bench/bench_network_load --address "$reference_address" --clients "$n" --seconds "$seconds"
  later=""
  for wait in "${rss_wait[@]}"; do
    sleep "$(awk -v w="$wait" -v e="$ended" -v n="$(date +%s.%N)" 'BEGIN { l = w - (n - e); print (l > 0 ? l : 0) }')"
    later+=" ${wait}s_later=$(rss "$server")KiB"
  done
  echo "server rss:${fresh} before=${before}KiB at_end=${after}KiB${later}"
  kill "$server" "$reference"; wait "$server" "$reference" 2>/dev/null || true
done

for count in "${idle[@]}"; do
  [ "$count" -gt 0 ] || continue
  start build/release/ServerApp/gorvane-server --port 0 --threads 4 "${server_args[@]}"
  server=$pid
  build/release/bench/bench_network_load --address "$address" --idle "$count" \
    --seconds "$seconds" --server-pid "$server"
  kill "$server"; wait "$server" 2>/dev/null || true
done
