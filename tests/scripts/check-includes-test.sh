#!/usr/bin/env bash
# The include check on small source trees: each case writes a few files and names the one line
# the check must print (empty: the tree is clean and the check must pass).
#   tests/scripts/check-includes-test.sh PATH_TO_CHECK_SCRIPT
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
order="(order: sys -> runtime -> io -> render, audio, input, net -> host -> kit -> world -> save -> replay -> shell)"
failures=0

# case NAME EXPECTED_LINE FILE=CONTENT...  (\n in CONTENT is a line break)
case_() {
  local name=$1 expected=$2; shift 2
  local tree="$work/$name"
  mkdir -p "$tree/src"
  for spec in "$@"; do
    local file=${spec%%=*}
    mkdir -p "$(dirname "$tree/src/$file")"
    printf '%b' "${spec#*=}" > "$tree/src/$file"
  done
  local output status=0
  output=$("$check" "$tree" 2>&1) || status=$?
  if [ -z "$expected" ]; then
    [ $status -eq 0 ] && [ -z "$output" ] && return
  else
    [ $status -eq 1 ] && [ "$output" = "$expected" ] && return
  fi
  echo "FAIL $name: status $status, printed:"; echo "$output"; echo "expected:"; echo "${expected:-(nothing)}"
  failures=$((failures + 1))
}

case_ downward_includes_pass "" \
  'host/App.cpp=#include "host/App.h"\n#include "render/Draw.h"\n#include "sys/Os.h"\n#include <vector>\n' \
  'host/App.h=#pragma once\n' 'render/Draw.h=#include "io/Files.h"\n' 'io/Files.h=' 'sys/Os.h='
case_ upward_include_names_both_files \
  "src/render/Draw.cpp:2: includes src/host/App.h, but render may not include host $order" \
  'render/Draw.cpp=#include <cmath>\n#include "host/App.h"\n' 'host/App.h='
case_ peers_may_not_include_each_other \
  "src/audio/Mix.cpp:1: includes src/input/Keys.h, but audio may not include input $order" \
  'audio/Mix.cpp=#include "input/Keys.h"\n' 'input/Keys.h='
case_ game_modules_keep_their_order \
  "src/world/Play.cpp:1: includes src/shell/Menu.h, but world may not include shell $order" \
  'world/Play.cpp=#include "shell/Menu.h"\n' 'shell/Menu.h=#include "world/Play.h"\n' 'world/Play.h='
case_ header_loop_is_reported \
  "include loop: src/net/A.h -> src/net/B.h -> src/net/A.h" \
  'net/A.h=#include "net/B.h"\n' 'net/B.h=  #  include "net/A.h"\n'
case_ unknown_folder_is_reported \
  "src/game/Old.cpp: folder \"game\" is no module of the order (${order#(order: }" \
  'game/Old.cpp='
case_ glfw_only_in_the_window_backend \
  "src/host/Loop.cpp:1: includes <GLFW/glfw3.h>, which only src/host/glfw/ may include" \
  'host/Loop.cpp=#include <GLFW/glfw3.h>\n' 'host/glfw/Window.cpp=#include <GLFW/glfw3.h>\n'
case_ openal_only_in_audio \
  "src/world/Sfx.cpp:1: includes <AL/al.h>, which only src/audio/ may include" \
  'world/Sfx.cpp=#include <AL/al.h>\n' 'audio/Device.cpp=#include <AL/al.h>\n'

[ $failures -eq 0 ] || exit 1
