#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Arguments go to the game, except
# --with-server: then the game plays against a score server on localhost (port 8514, the game's
# default, or ORVANEL_SCORE_PORT): one that already answers there is used as it is; otherwise one
# is started with its tables in the user's data folder and its own log, and stops when the game
# ends; the game is not started when that server does not come up. ORV_PREBUILT_DIR=DIR skips installing and building and runs DIR/orvanel and
# DIR/server/orvanel-score-server, as built there already.
set -euo pipefail
cd "$(dirname "$0")"
with_server=0
args=()
for arg in "$@"; do
  if [ "$arg" = --with-server ]; then with_server=1; else args+=("$arg"); fi
done
targets=(orvanel)
[ "$with_server" = 0 ] || targets+=(orvanel-score-server)

# Builds quietly: cmake's output is shown only when the build fails.
build() {
  local output status=0
  [ -f build-play/CMakeCache.txt ] || echo "Building the game in build-play/ (the first build takes a few minutes)"
  output=$(cmake -S . -B build-play -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF 2>&1 &&
           cmake --build build-play -j"$(nproc)" --target "${targets[@]}" 2>&1) || status=$?
  if [ "$status" != 0 ]; then
    printf '%s\n' "$output" >&2
    echo "run.sh: the build failed (its output is above)" >&2
    exit "$status"
  fi
}

if [ -n "${ORV_PREBUILT_DIR:-}" ]; then
  bin=$ORV_PREBUILT_DIR
else
  scripts/install-deps.sh
  build
  bin=build-play
fi
[ "$with_server" = 1 ] || exec "$bin/orvanel" "${args[@]}"

port=${ORVANEL_SCORE_PORT:-8514}
# Whether a score server answers GET /healthz with 200 on localhost:port (bash's own TCP, so that
# nothing beyond bash is needed; a peer that says nothing is given two seconds). In a subshell that
# ignores SIGPIPE: a peer that hangs up must not end run.sh.
healthy() (
  trap '' PIPE
  status_line=''
  { exec 3<>"/dev/tcp/localhost/$port"; } 2>/dev/null || exit 1
  printf 'GET /healthz HTTP/1.0\r\nHost: localhost\r\n\r\n' >&3 2>/dev/null || true
  IFS= read -r -t 2 status_line <&3 2>/dev/null || true
  [[ $status_line =~ ^HTTP/1\.[01]\ 200[\ $'\r'] ]]
)

export ORVANEL_SCORE_SERVER="localhost:$port"
if healthy; then
  echo "Using the score server already running on localhost:$port"
  exec "$bin/orvanel" "${args[@]}"
fi

# A log of this run's own: another instance's is never overwritten. It is removed when the server
# ran to the end, and kept when it failed.
log=$(mktemp "$bin/score-server-XXXXXX.log")
ORVANEL_SCORE_PORT=$port "$bin/server/orvanel-score-server" >"$log" 2>&1 &
server_pid=$!
stop_server() {
  if kill "$server_pid" 2>/dev/null; then
    wait "$server_pid" 2>/dev/null || true
    rm -f "$log"
  else
    echo "run.sh: the score server had stopped; its log is $log" >&2
  fi
}
deadline=$((SECONDS + 10))
until healthy; do
  if ! kill -0 "$server_pid" 2>/dev/null || [ "$SECONDS" -ge "$deadline" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    echo "run.sh: the score server did not start on localhost:$port; the end of its log $log:" >&2
    tail -n 5 "$log" | sed 's/^/  /' >&2
    exit 1
  fi
  sleep 0.1
done
trap stop_server EXIT
echo "Score server running on localhost:$port (log: $log)"
"$bin/orvanel" "${args[@]}"
