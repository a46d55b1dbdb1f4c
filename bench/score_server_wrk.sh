#!/usr/bin/env bash
# Throughput and latency of orvanel-score-server as a community uses it. For each table size it
# copies a table preloaded with that many players through the server's own store, starts the
# server on it and lets wrk send a mix of the game's own requests, each on a new connection as
# the game sends them: 1 in 5 from a new player, 2 in 5 from returning players beating their
# best, 2 in 5 from players who do not.
# Usage: bench/score_server_wrk.sh [BUILD_DIR] [SECONDS] [CONNECTIONS] [PLAYERS...]
#   defaults: build-bench 10 32 0 100000 1000000   (needs the wrk package)
# Preloaded tables are kept in BUILD_DIR/bench-data and reused.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
seconds=${2:-10}
connections=${3:-32}
shift $(( $# < 3 ? $# : 3 ))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(0 100000 1000000)
server=$build/server/orvanel-score-server
load=$build/bench/score_server_load
for tool in "$server" "$load"; do
  [ -x "$tool" ] || { echo "build $tool first (targets orvanel-score-server score_server_load)"; exit 1; }
done
command -v wrk >/dev/null || { echo "wrk is missing (apt-get install wrk)"; exit 1; }
data=$build/bench-data
mkdir -p "$data"
work=$(mktemp -d)
port=${ORV_BENCH_PORT:-18599}
server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  server_pid=
}
trap 'stop_server; rm -rf "$work"' EXIT
# Enough requests that none is sent twice at the fastest rate seen.
requests=$(( seconds * 20000 ))
printf '%-10s %-12s %-10s %-10s %s\n' players answers/s p50_ms p99_ms notes
for players in "${sizes[@]}"; do
  table=$data/players-$players.sqlite
  if [ ! -f "$table" ]; then
    rm -f "$table.part"
    "$load" preload "$table.part" "$players" >&2
    mv "$table.part" "$table"
  fi
  [ -f "$data/requests-$players-$requests" ] || "$load" requests "$data/requests-$players-$requests" "$players" "$requests"
  cp "$table" "$work/scores.sqlite"
  sync "$work/scores.sqlite"  # else the server's writes queue behind flushing the copy
  "$server" --port "$port" --db "$work/scores.sqlite" --rate 0 --per-address 0 >"$work/server.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do grep -q listening "$work/server.log" && break; sleep 0.1; done
  grep -q listening "$work/server.log" || { cat "$work/server.log"; exit 1; }
  result=$(wrk -t1 -c"$connections" -d"${seconds}s" --latency -s bench/score_server_wrk.lua \
    "http://127.0.0.1:$port" -- "$data/requests-$players-$requests" | grep '^RESULT')
  stop_server
  read -r _ _ rate _ p50 _ p99 rest <<<"$result"
  printf '%-10s %-12s %-10s %-10s %s\n' "$players" "$rate" "$p50" "$p99" "$rest"
done
