#!/usr/bin/env bash
# Installs the Debian packages the game, its build and its tests need, when any is missing.
set -euo pipefail
packages=(
  cmake g++ pkg-config make clang libclang-rt-14-dev
  libglfw3-dev libgl-dev libgl1-mesa-dri libopenal-dev libstb-dev libvorbis-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils sox vorbis-tools imagemagick fonts-dejavu-core
)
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
