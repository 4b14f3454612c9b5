#!/usr/bin/env bash
# Drives the physics demo in a window under Xvfb (the same scenario the headless suite plays) and
# takes a screenshot 1.5 s in, when the car is on the road between the first two gates: the
# picture must show the road, the red car on it, the grass beside it and the title label.
# Usage: demo_drive_test.sh ROADTEST CHECKER SCENARIO
set -euo pipefail
roadtest=$1 check=$2 scenario=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
bash "$(dirname "$0")/under_xvfb.sh" timeout 120 "$roadtest" --fresh-store --quiet \
  --scenario "$scenario" --screenshot "$out/demo_drive.png" --after 1.5 >"$out/transcript" ||
  status=$?
if [ "$status" -ne 0 ]; then
  tail -5 "$out/transcript"
  exit $([ "$status" -eq 77 ] && echo 77 || echo 1)
fi
cp "$out/demo_drive.png" "${ROADTEST_SHOT_DIR:-$(dirname "$check")}/demo_drive.png" 2>/dev/null || true
"$check" "$out/demo_drive.png" \
  size 1280 720 \
  colour 300 660 680 50 '#474753' 6 \
  some 440 300 400 220 '#b52c27' 24 3000 \
  some 0 300 300 300 '#7cb669' 8 20000 \
  colour 24 24 16 96 '#1e64c8' 2 \
  some 44 30 380 50 '#ffffff' 8 400 \
  some 44 84 380 30 '#e8f0ff' 16 150
