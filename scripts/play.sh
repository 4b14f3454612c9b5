#!/usr/bin/env bash
# Builds the game if needed and plays it: a window where there is a display, the headless game
# (which prints what happens) where there is none. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)
# Configure only a fresh tree: configuring again with other settings would rebuild it all.
[ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target roadtest >/dev/null
exec build/release/app/roadtest "$@"
