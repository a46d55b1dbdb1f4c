#!/bin/sh
# Seed corpus of the score-server answers: a full table, a short one, a foreign one.
set -e
out=$1
full="OnlineScores"
for d in 1 2 3; do
  full="$full{b$d"
  for r in 0 1 2 3 4; do full="$full{Player$d$r{$((9000 - 100 * d - r)){x{y"; done
  full="$full{e"
done
printf '%s' "$full" > "$out/full"
printf 'OnlineScores{b{Zed{77' > "$out/short"
printf 'OnlineScoresX{1{2' > "$out/foreign"
printf '' > "$out/empty"
