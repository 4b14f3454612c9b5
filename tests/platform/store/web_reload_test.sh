#!/usr/bin/env bash
# The browser build's store keeps what a run committed for the next run: the game under node with
# /data on a host folder (NODEFS), as a page keeps it in the browser's storage. The first run
# starts the game anew and the examiner drives level 0 to the end, which pays its cash; the second
# starts anew on the same folder and finds the cash stored. The same check on an empty folder must
# fail, or it shows nothing; and once more on the first folder with --fresh-store, which empties it.
#   web_reload_test.sh path/to/roadtest.js   (from the repository's root)
set -euo pipefail
game="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/empty"
printf 'expect-pref int Cash 100\n' >"$work/data/kept.scn"
cp "$work/data/kept.scn" "$work/empty/kept.scn"

if ! ROADTEST_NODE_DATA="$work/data" node "$game" --headless --quiet \
       --scenario tests/examiner/first_level.scn >"$work/first.txt"; then
  echo "the first run did not play level 0 through"
  tail -5 "$work/first.txt"
  exit 1
fi
if ! ROADTEST_NODE_DATA="$work/data" node "$game" --headless --quiet --scenario /data/kept.scn; then
  echo "the second run did not find the cash the first one committed"
  exit 1
fi
if ROADTEST_NODE_DATA="$work/empty" node "$game" --headless --quiet --scenario /data/kept.scn \
     >/dev/null 2>&1; then
  echo "a store that never had the cash passed the check"
  exit 1
fi
if ROADTEST_NODE_DATA="$work/data" node "$game" --headless --quiet --fresh-store \
     --scenario /data/kept.scn >/dev/null 2>&1; then
  echo "--fresh-store left the stored cash in place"
  exit 1
fi
echo "kept across runs: Cash 100; emptied by --fresh-store"
