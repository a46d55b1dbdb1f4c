#!/bin/sh
# Seed corpus of the WAV reader: small files of each layout it accepts or must refuse.
set -e
out=$1
sox -n -r 8000 -b 16 -c 1 "$out/mono16.wav" synth 0.01 sine 440
sox -n -r 8000 -b 8 -c 2 "$out/stereo8.wav" synth 0.01 sine 440
sox -n -r 8000 -e floating-point -b 32 -c 1 "$out/float.wav" synth 0.01 sine 440
sox -n -r 8000 -b 24 -c 1 "$out/extensible.wav" synth 0.01 sine 440
# A LIST chunk before the data.
{ head -c 36 "$out/mono16.wav"; printf 'LIST\014\000\000\000INFOISFT\000\000\000\000'; tail -c +37 "$out/mono16.wav"; } \
  > "$out/list.wav"
