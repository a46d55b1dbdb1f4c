#!/usr/bin/env bash
# Throughput of orvanel-score-server on loopback: wrk sends the game's request with a fixed
# payload over many connections (the server closes each after its answer, as the game expects).
# Usage: bench/score_server_wrk.sh [BUILD_DIR] [SECONDS] [CONNECTIONS]   (needs the wrk package)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-10}
connections=${3:-32}
server=$build/server/orvanel-score-server
[ -x "$server" ] || { echo "build $server first (target orvanel-score-server)"; exit 1; }
command -v wrk >/dev/null || { echo "wrk is missing (apt-get install wrk)"; exit 1; }
work=$(mktemp -d)
port=${ORV_BENCH_PORT:-18599}
"$server" --port "$port" --db "$work/scores.sqlite" >"$work/server.log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do grep -q listening "$work/server.log" && break; sleep 0.1; done
grep -q listening "$work/server.log" || { cat "$work/server.log"; exit 1; }
wrk -t1 -c"$connections" -d"${seconds}s" --latency -s bench/score_server_wrk.lua "http://127.0.0.1:$port"
echo "server log lines: $(wc -l <"$work/server.log")"
