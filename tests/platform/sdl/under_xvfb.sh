#!/usr/bin/env bash
# Runs a command under a virtual X server (1280 x 720, 24-bit) with Mesa's software OpenGL and
# silent audio. Exits 77, which ctest reads as "skipped", where xvfb-run is not installed.
set -euo pipefail
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run is not installed (Debian: xvfb, xauth): skipped"
  exit 77
fi
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
exec xvfb-run -a -s "-screen 0 1280x720x24" "$@"
