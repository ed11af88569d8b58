#!/usr/bin/env bash
# Two players in one battle over the network: builds the client and the standalone game server,
# starts the server on a free loopback port, then two headless clients, each with its own user
# data folder and front-end script (app/scripts/two-players-one.txt, -two.txt). They sign in,
# search a match with the same options, the matchmaker pairs them, and they play the battle to
# its end. The clients' outputs go to build/two-players/; the script fails when either client
# fails or does not finish within LIMIT seconds (default 300).
#   scripts/run-two-players.sh [LIMIT]   (SERVER_ARGS="--match-threads 2" in the environment: extra
#   options for the server)
set -euo pipefail
cd "$(dirname "$0")/.."
limit=${1:-300}
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target gorvane gorvane-server
out=build/two-players
mkdir -p "$out"
data=$(mktemp -d)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$data"
}
trap cleanup EXIT

build/release/ServerApp/gorvane-server --port 0 ${SERVER_ARGS:-} > "$out/server.out" 2> "$out/server.log" &
server_pid=$!
for _ in $(seq 100); do
  grep -q '^listening on ' "$out/server.out" 2>/dev/null && break
  sleep 0.1
done
address=$(sed -n 's/^listening on \([^ ]*\).*/\1/p' "$out/server.out")
[ -n "$address" ] || { echo "the server did not start"; cat "$out/server.log"; exit 1; }
echo "server on $address"

# The first player takes the first starter monster (1001); the second starts once the first is
# on the pregame screen (1002). Each script targets the other's monster.
pids=()
for who in one two; do
  if [ "$who" = two ]; then
    for _ in $(seq 900); do
      grep -q "ok: wait-screen 'Pregame'" "$out/one.out" 2>/dev/null && break
      sleep 0.1
    done
  fi
  mkdir -p "$data/$who"
  GORVANE_USER_DATA="$data/$who" timeout "$limit" build/release/app/gorvane --server "$address" \
    --strict --script "app/scripts/two-players-$who.txt" > "$out/$who.out" 2> "$out/$who.log" &
  pids+=($!)
done
status=0
for i in 0 1; do
  wait "${pids[$i]}" || status=1
done
for who in one two; do
  echo "== player $who: $(grep -E "^(ok|error): play-until" "$out/$who.out" || echo 'no battle end')"
  grep -E 'ResultText|YOU WON|DEFEATED' "$out/$who.out" | tail -1 || true
done
exit $status
