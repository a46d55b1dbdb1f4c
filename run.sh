#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Arguments go to the game, except
# --with-server: then the score server runs beside the game (on localhost:8514, the game's
# default, its tables in the user's data folder) and stops when the game ends.
set -euo pipefail
cd "$(dirname "$0")"
with_server=0
args=()
for arg in "$@"; do
  if [ "$arg" = --with-server ]; then with_server=1; else args+=("$arg"); fi
done
scripts/install-deps.sh
cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF >/dev/null
if [ "$with_server" = 0 ]; then
  cmake --build build-play -j"$(nproc)" --target orvanel
  exec ./build-play/orvanel "${args[@]}"
fi
cmake --build build-play -j"$(nproc)" --target orvanel orvanel-score-server
./build-play/server/orvanel-score-server >build-play/score-server.log 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true' EXIT
echo "Score server running (log: build-play/score-server.log)"
./build-play/orvanel "${args[@]}"
