#!/usr/bin/env bash
# Installs the Debian packages that are missing. With no argument: what building and running the
# game and its score server need. With --test: also what the test suite, the sanitizer and fuzz
# passes and the benchmarks need.
set -euo pipefail
packages=(
  cmake g++ pkg-config make
  libglfw3-dev libgl-dev libgl1-mesa-dri libopenal-dev libstb-dev libpng-dev zlib1g-dev libvorbis-dev libsqlite3-dev
  libpq-dev libsodium-dev fonts-dejavu-core fontconfig
)
if [ "${1:-}" = --test ]; then
  packages+=(
    clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-utils sox vorbis-tools imagemagick
    postgresql chromium chromium-driver nlohmann-json3-dev
    nginx systemd wrk time
    desktop-file-utils appstream groff-base
  )
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--test]" >&2
  exit 2
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
