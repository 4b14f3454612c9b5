#!/usr/bin/env bash
# Plays lesson.scn in a window under Xvfb and looks at its pictures: at the yard's exit the lesson
# hint sits in the band at the top of the screen and nowhere over the road; the failed panel names
# the crash; the ending shows the licence with the balance. The pictures stay in the working folder
# (ctest runs this in the build folder's screenshots/). Usage: lesson_test.sh ROADTEST CHECKER SCN
set -euo pipefail
roadtest=$1 check=$2 scenario=$3
rm -f lesson_*.png lesson_transcript.txt
status=0
bash "$(dirname "$0")/under_xvfb.sh" timeout 300 "$roadtest" --fresh-store --quiet \
  --scenario "$scenario" >lesson_transcript.txt || status=$?
if [ "$status" -eq 77 ]; then
  cat lesson_transcript.txt
  exit 77
elif [ "$status" -ne 0 ]; then
  tail -5 lesson_transcript.txt
  exit 1
fi
ok=0
look() {
  local picture=$1
  shift
  echo "== $picture"
  "$check" "$picture" size 1280 720 "$@" || ok=1
}
# The hint's pale yellow text in the top band, between the indicator and pause buttons; none of it
# below, where the road and the route's arrows are.
look lesson_yard_exit.png \
  some 340 14 600 52 '#ffe082' 24 150 \
  absent 0 120 1280 600 '#ffe082' 12
# "Level Failed" in red and the cause in white under it.
look lesson_failed.png \
  some 440 210 400 60 '#ff6b6b' 24 800 \
  some 440 300 400 60 '#ffffff' 24 400
# The gold title, the licence card's face and its gold balance.
look lesson_ending.png \
  some 240 70 800 60 '#ffd700' 24 2000 \
  colour 540 440 380 40 '#f3ead2' 3 \
  some 600 360 260 60 '#b8860b' 24 300
exit $ok
