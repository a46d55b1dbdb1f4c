#!/usr/bin/env bash
# Peak resident memory (the kernel's high-water mark) of the game in two runs under Xvfb with
# Mesa's software renderer, OpenAL Soft mixing into a file through its wave backend:
#   menu  --fixed-clock --frames 300: the loading screen, then the main menu
#   busy  --fixed-clock --start 3 --frames 1800 --script memory_busy.script: a Hard run of
#         30 seconds with the music playing, the hero walking, swinging and hopping throughout
# Each run starts in a scratch folder with its own record, so the player's own is not touched.
# Usage: bench/memory_peak.sh [GAME]   (default build/orvanel; needs the time and xvfb packages)
set -euo pipefail
bench=$(cd "$(dirname "$0")" && pwd)
game=$(realpath "${1:-$bench/../build/orvanel}")
[ -x "$game" ] || { echo "build the game first: $game is missing"; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[general]\ndrivers = wave\n[wave]\nfile = %s/mix.wav\n' "$work" > "$work/alsoft.conf"

peak() {  # name, game arguments...
  local name=$1; shift
  (cd "$work" && ALSOFT_CONF="$work/alsoft.conf" XDG_DATA_HOME="$work" HOME="$work" \
     xvfb-run -a -s "-screen 0 1280x1024x24" /usr/bin/time -f "%M" -o "$work/$name.kb" \
     "$game" "$@" >"$work/$name.log" 2>&1) || { echo "$name run failed:"; cat "$work/$name.log"; exit 1; }
  local kb
  kb=$(tail -n 1 "$work/$name.kb")
  awk -v name="$name" -v kb="$kb" 'BEGIN { printf "%-5s peak resident %6d KB (%.1f MB)\n", name, kb, kb / 1024 }'
}

peak menu --fixed-clock --frames 300
peak busy --fixed-clock --start 3 --frames 1800 --script "$bench/memory_busy.script"
