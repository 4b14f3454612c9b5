#!/usr/bin/env bash
# Plays the first-run tour (tour.scn) in a window under Xvfb and looks at the pictures it takes:
# the main menu's Play button and balance over the car in its showroom, the car on the
# showroom's turntable with its name, level 0 on the move with the HUD's speed read-out, and the
# level-complete card with its balance.
# The pictures are written to the working folder (ctest runs this in the build folder's
# screenshots/), where they stay to be looked at. Usage: tour_test.sh ROADTEST CHECKER SCENARIO
set -euo pipefail
roadtest=$1 check=$2 scenario=$3
rm -f ./*.png transcript.txt
status=0
bash "$(dirname "$0")/under_xvfb.sh" timeout 540 "$roadtest" --fresh-store --quiet \
  --scenario "$scenario" >transcript.txt || status=$?
if [ "$status" -eq 77 ]; then
  cat transcript.txt
  exit 77
elif [ "$status" -ne 0 ]; then
  tail -5 transcript.txt
  exit 1
fi
echo "pictures in $PWD:" ./*.png

ok=0
look() {
  local picture=$1
  shift
  echo "== $picture"
  "$check" "$picture" size 1280 720 "$@" || ok=1
}
# The menu: the green Play button (a strip above its caption; buttons at rest are tinted to 95 %)
# with its white play sign, the white title, the gold balance, the red car resting on the
# showroom's turntable behind the menu, and the gear of the Settings button in the bar below.
look main_menu.png \
  colour 476 272 328 16 '#2da04b' 2 \
  some 574 291 38 38 '#ffffff' 16 200 \
  some 300 85 680 60 '#ffffff' 8 2000 \
  some 1100 24 130 44 '#ffd700' 24 60 \
  some 400 400 480 160 '#c83030' 60 6000 \
  some 62 648 40 40 '#ffffff' 16 300
# The showroom: a red car on the turntable (its shades of red, and more colours than the bare
# turntable has), its name above it, the rating bars and the green Select button of a car the
# player owns.
look showroom.png \
  varied 400 280 480 220 12 \
  some 400 280 480 240 '#c83030' 60 4000 \
  some 390 120 500 50 '#ffffff' 8 400 \
  some 190 90 160 140 '#4cc46a' 6 1500 \
  colour 1026 642 208 14 '#2da04b' 2
# Level 0 on the move: the town drawn in the 3D view (the road, the red car ahead of the camera,
# houses and trees down the street), the speed read-out's white figures at the bottom, the HUD's
# Gas pedal.
look level0_driving.png \
  varied 260 150 760 120 30 \
  some 0 440 500 120 '#5e5e68' 10 20000 \
  some 540 350 200 120 '#e03630' 40 3000 \
  some 560 615 160 50 '#ffffff' 16 150 \
  colour 1140 566 100 30 '#2fa84f' 2
# The level-complete card: its face left of the caption and the coin, the gold balance.
look level_complete.png \
  colour 388 300 60 110 '#24304a' 2 \
  some 610 350 200 60 '#ffd700' 24 400 \
  some 430 95 420 50 '#ffd700' 24 1500

# The same drive at high and at low quality: at high the pavement on the right lies in the
# buildings' shadow, at low (no shadows) it is in the evening sun.
look junction_high.png varied 0 150 1280 300 40 some 800 420 200 80 '#343338' 30 10000
look junction_low.png varied 0 150 1280 300 40 some 760 380 500 180 '#9a9799' 50 6000
# The signs in a row: a red octagon on the left, a blue parking plate right of the middle.
look signs.png \
  varied 150 240 980 130 20 \
  some 170 250 110 110 '#c62828' 60 1500 \
  some 870 260 90 75 '#1565c0' 60 1500

# The checks tell pictures apart: the menu's Play button is not where it stands in the showroom,
# and the high-quality junction has no sunlit pavement where the low one has.
echo "== showroom.png (must fail)"
if "$check" showroom.png colour 476 272 328 16 '#2da04b' 2; then
  echo "FAIL the Play button's check passes on the showroom picture"
  ok=1
fi
echo "== junction_high.png (must fail)"
if "$check" junction_high.png some 760 380 500 180 '#9a9799' 50 6000; then
  echo "FAIL the sunlit pavement's check passes on the shaded picture"
  ok=1
fi
exit $ok
