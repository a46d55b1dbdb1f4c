#!/bin/sh
# Seed corpus of the replay reader: two files as the game writes them (a short run, one with every
# kind of input) and their bodies in the fuzzer's body form (byte 0, a u16 update count, the body).
set -e
cp "$(dirname "$0")"/fuzz_replay_file/* "$1"
