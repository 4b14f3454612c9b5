#!/usr/bin/env bash
# Plays the showcase scene in a window under Xvfb, takes a screenshot after half a second and
# looks at it: the panel and the button show their colours, the 3D view is drawn, and nothing
# hidden shows (hidden things in the scene are magenta). Usage: screenshot_test.sh ROADTEST
# CHECKER TESTDIR
set -euo pipefail
roadtest=$1 check=$2 dir=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bash "$dir/under_xvfb.sh" timeout 120 "$roadtest" --fresh-store --quiet \
  --scenario "$dir/showcase.scn" --screenshot "$out/showcase.png" --after 0.5 >"$out/transcript"
# Keep the picture where a failing run can be looked at.
cp "$out/showcase.png" "${ROADTEST_SHOT_DIR:-$(dirname "$check")}/showcase.png" 2>/dev/null || true
"$check" "$out/showcase.png" \
  size 1280 720 \
  colour 26 26 10 212 '#1e64c8' 2 \
  colour 372 26 10 212 '#1e64c8' 2 \
  colour 1040 628 16 50 '#2fb45a' 2 \
  colour 400 4 480 40 '#9cc7ef' 2 \
  varied 360 240 560 260 12 \
  absent 0 0 1280 720 '#ff00ff' 24
