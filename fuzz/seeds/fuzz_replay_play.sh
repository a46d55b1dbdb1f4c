#!/bin/sh
# Seed corpus of the playing fuzzer: the body of a real run (the four-hit run, Normal), recorded in
# process by the game's recorder, in the fuzzer's form (a u16 update count whose top bits pick the
# difficulty, then the inflated body).
set -e
cp "$(dirname "$0")"/fuzz_replay_play/* "$1"
