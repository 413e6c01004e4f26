#!/usr/bin/env bash
# Installs the Debian packages the build needs, where they are missing.
set -euo pipefail
pkgs=(cmake ninja-build g++ clang libclang-rt-14-dev lld ccache googletest libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  libsdl2-dev libegl-dev libgl-dev libgl1-mesa-dri libegl-mesa0 libgles-dev python3 libpng-dev xvfb xauth
  libavcodec-dev libavutil-dev # the VP6 movie decoder (platform/vp6 only)
  libfreetype-dev fonts-dejavu-core # the sample disc's fonts, drawn at build time (tools/font only)
  libbullet-dev) # the physics benchmark's yardstick only
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi
