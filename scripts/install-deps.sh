#!/usr/bin/env bash
# Installs the Debian packages Roadtest builds, tests and plays with. Safe to run again: apt-get
# only fetches what is missing. Needs root (or sudo) on a Debian 12 machine.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format git
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libsqlite3-dev libbullet-dev libcurl4-openssl-dev libstb-dev
  libsdl2-dev libimgui-dev libgl-dev libglew-dev fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri xdg-utils python3
  clang libclang-rt-14-dev chromium file dpkg-dev
  emscripten tcl
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && { echo "install-deps: everything is already installed"; exit 0; }

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
