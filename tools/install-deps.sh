#!/usr/bin/env bash
# Installs the Debian packages the project needs that are missing on this machine.
# Usage: tools/install-deps.sh [extra packages...]
set -euo pipefail

packages=(cmake ninja-build g++ make pkg-config libsfml-dev libopenal-dev libgl-dev libgtest-dev libbenchmark-dev
          fonts-dejavu-core xvfb xauth xdotool libx11-dev libxtst-dev libncurses-dev tmux clang clang-format doxygen
          zlib1g-dev console-setup-linux fonts-unifont libfreetype-dev xterm lintian dpkg-dev file
          libboost-dev chromium chromium-driver python3-selenium "$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
echo "Installing missing packages: ${missing[*]}"
if [ -z "$(ls -A /var/lib/apt/lists 2>/dev/null | grep -v -e '^lock$' -e '^partial$' -e '^auxfiles$')" ]; then
  $sudo apt-get update
fi
if ! DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"; then
  # Lists may be stale on a machine that was kept for a while.
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
