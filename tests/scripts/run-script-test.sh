#!/usr/bin/env bash
# run.sh --with-server with the real game and score server already built: it uses a server that
# answers, starts its own otherwise and stops it afterwards, and refuses to start the game when
# its server does not come up (here: the port is taken by something that is no score server).
# The game runs without a display, so it ends at once with its own one line and status 1; that
# line shows it was started.
#   tests/scripts/run-script-test.sh PATH_TO_RUN_SH BUILD_DIR
set -euo pipefail
run_sh=$1
build_dir=$2
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL $1"; shift
  printf '  %s\n' "$@"
  failures=$((failures + 1))
}
game_started="orvanel: cannot open a window: no display (is DISPLAY set?)"

# Nothing of the player's: the game's record and the server's tables live in the work folder.
export HOME=$work XDG_DATA_HOME=$work/data ORVANEL_SCORE_DB=$work/scores.sqlite ORV_PREBUILT_DIR=$build_dir
unset DISPLAY WAYLAND_DISPLAY

# waits_for FILE PATTERN: the first line of FILE matching PATTERN, within five seconds.
waits_for() {
  local line
  for _ in $(seq 50); do
    line=$(grep -m1 -e "$2" "$1" 2>/dev/null) && { echo "$line"; return; }
    sleep 0.1
  done
  echo "no line matching '$2' in $1:" >&2
  cat "$1" >&2
  return 1
}

listening() { { exec 3<>"/dev/tcp/127.0.0.1/$1"; } 2>/dev/null && exec 3<&-; }

# run PORT: runs run.sh on PORT, leaving its status, output and error output in globals.
run() {
  status=0
  ORVANEL_SCORE_PORT=$1 "$run_sh" --with-server >"$work/out" 2>"$work/err" || status=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

shopt -s nullglob
count_logs() { local logs=("$build_dir"/score-server-*.log); echo "${#logs[@]}"; }
logs_before=$(count_logs)

# A server that answers already is used, and left running.
"$build_dir/server/orvanel-score-server" --port 0 >"$work/server.log" 2>&1 &
server=$!
pids+=("$server")
port=$(waits_for "$work/server.log" "listening on" | sed -n 's/.* port \([0-9]*\),.*/\1/p')
run "$port"
[ "$status" = 1 ] && [ "$out" = "Using the score server already running on localhost:$port" ] &&
  [ "$err" = "$game_started" ] && kill -0 "$server" 2>/dev/null && listening "$port" ||
  fail "an answering server is used" "status $status" "out: $out" "err: $err"
[ "$(count_logs)" = "$logs_before" ] ||
  fail "an answering server is used" "run.sh made a log of a server it did not start"
kill "$server"
wait "$server" 2>/dev/null || true

# On the port now free, run.sh starts a server for the game and stops it after, log and all.
run "$port"
[ "$status" = 1 ] && [[ $out =~ ^"Score server running on localhost:$port (log: "(.*)")"$ ]] &&
  [ "$err" = "$game_started" ] ||
  fail "a server is started" "status $status" "out: $out" "err: $err"
log=${BASH_REMATCH[1]:-}
! listening "$port" || fail "the started server stops with the game" "localhost:$port still listens"
[ -n "$log" ] && [ ! -e "$log" ] || fail "the log of a server that ran fine is removed" "log: '$log'"

# A port held by something else: run.sh says why its server did not start, and no game runs.
perl -MIO::Socket::INET -e '
  my $s = IO::Socket::INET->new(LocalAddr => "127.0.0.1", LocalPort => 0, Listen => 5) or die "$!";
  $| = 1;
  print "port ", $s->sockport, "\n";
  while (my $c = $s->accept) { close $c }' >"$work/taken" &
pids+=("$!")
taken=$(waits_for "$work/taken" "^port " | cut -d' ' -f2)
run "$taken"
first_line=$(head -n1 <<<"$err")
[ "$status" = 1 ] && [ -z "$out" ] &&
  [[ $first_line =~ ^"run.sh: the score server did not start on localhost:$taken; the end of its log "(.*)":"$ ]] &&
  [[ $err == *"Address already in use"* ]] && [[ $err != *"$game_started"* ]] ||
  fail "a server that does not come up stops run.sh" "status $status" "out: $out" "err: $err"
kept=${BASH_REMATCH[1]:-}
[ -n "$kept" ] && [ -s "$kept" ] || fail "the failed server's log is kept" "log: '$kept'"
[ -z "$kept" ] || rm -f "$kept"

[ "$failures" = 0 ] || exit 1
echo "all cases pass"
