#!/usr/bin/env bash
# The check script on a small tree with one fault of each kind: it must fail and name each one,
# and nothing that is allowed.
set -uo pipefail
script=$1 tree=$2
out=$(bash "$script" "$tree" 2>&1)
status=$?
echo "$out"
[ "$status" -eq 1 ] || { echo "FAIL: exit status $status, not 1"; exit 1; }
expect() {
  grep -qF -- "$1" <<<"$out" || { echo "FAIL: no line with: $1"; exit 1; }
}
expect 'game/g.cpp:1: "../core/a.h" climbs out of its folder'
expect 'core/a.cpp:3: "sub/b.h" is found beside the file, in a subfolder'
expect 'stray/ has sources but is not a roadtest_layer'
expect 'stray/ is not in README.md'"'"'s layout table'
expect 'check-layers: 4 fault(s)'
echo "every fault named"
