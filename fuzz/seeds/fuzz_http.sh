#!/bin/sh
# Seed corpus of the HTTP receive state machine: a size byte, then length-prefixed chunks.
set -e
out=$1
chunk() { printf "\\$(printf '%03o' "${#1}")%s" "$1"; }
{ printf '\010'; chunk 'HTTP/1.1 200 OK'; chunk "$(printf '\r\nContent-Type: text/plain\r\n\r\nOnlineScores{a{1')"; } > "$out/ok"
{ printf '\010'; chunk 'HTTP/1.0 200'; chunk "$(printf '\n\nbody')"; } > "$out/two-pieces"
{ printf '\000'; chunk "$(printf 'HTTP/1.0 200 OK\nX: ')"; chunk 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'; } > "$out/long-line"
{ printf '\010'; chunk "$(printf 'HTTP/1.0 404 Not Found\r\n\r\n')"; printf '\000'; } > "$out/closed"
