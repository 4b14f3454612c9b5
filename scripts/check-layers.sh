#!/usr/bin/env bash
# The layering checks the compiler cannot make. The layer list in CMakeLists.txt gives each
# folder's library the headers of the folders it may use and no others, so a forbidden include by
# its usual name ("level/GameManager.h") does not compile. This script covers the rest:
#   1. a header included by a path relative to the including file ("../level/x.h",
#      "simulated/x.h") reaches past that list; only a header beside the file ("options.h") may be
#      named so;
#   2. every folder with C++ sources outside tests/, bench/, fuzz/ and tools/ is a layer of the
#      list (app/, the executables, sits on top of it);
#   3. every top-level folder is described in README.md's layout table and in
#      docs/architecture.md.
# Usage: scripts/check-layers.sh [ROOT]   (default: the repository this script is in)
# Exit status 1 with one line per fault.
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"
faults=0
fault() {
  echo "check-layers: $*" >&2
  faults=$((faults + 1))
}

sources() {
  # (The check's own test tree, tests/app/layers/layer_fixture, has a fault of each kind.)
  find . -path ./build -prune -o -path ./.git -prune -o -path '*/layer_fixture' -prune -o -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' \) -print | sed 's|^\./||' | sort
}

# 1. Relative includes.
while IFS= read -r file; do
  dir=$(dirname "$file")
  while IFS=: read -r line include; do
    [ -n "$include" ] || continue
    if [[ "$include" == *..* ]]; then
      fault "$file:$line: \"$include\" climbs out of its folder; name the header from the root"
    elif [[ "$include" == */* && -f "$dir/$include" ]]; then
      fault "$file:$line: \"$include\" is found beside the file, in a subfolder; name it from the root"
    fi
  done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" |
           sed -E 's/^([0-9]+):[^"]*"([^"]*)".*/\1:\2/')
done < <(sources)

# 2. Every source folder is a layer.
layers=$(cat CMakeLists.txt platform/*/CMakeLists.txt 2>/dev/null |
         grep -oE '^[[:space:]]*roadtest_layer\([^ )]+' | sed -E 's/.*roadtest_layer\(//' | sort -u || true)
while IFS= read -r dir; do
  case "$dir" in
    tests | tests/* | bench | bench/* | fuzz | fuzz/* | tools | tools/* | app | app/* | .) continue ;;
    platform/sdl/module) continue ;;  # the window module's entry, built from platform/sdl
  esac
  grep -qxF "$dir" <<<"$layers" || fault "$dir/ has sources but is not a roadtest_layer in CMakeLists.txt"
done < <(sources | grep -E '\.(cpp|h)$' | xargs -r -n1 dirname | sort -u)

# 3. Every top-level folder is described.
layout=$(sed -n '/^## Layout/,/^## /p' README.md 2>/dev/null || true)
while IFS= read -r top; do
  grep -qF "\`$top/" <<<"$layout" || grep -qF " $top/" <<<"$layout" ||
    fault "$top/ is not in README.md's layout table"
  grep -qF "$top/" docs/architecture.md 2>/dev/null || fault "$top/ is not in docs/architecture.md"
done < <(find . -mindepth 1 -maxdepth 1 -type d ! -name '.*' ! -name build -printf '%f\n' | sort)

if [ "$faults" -gt 0 ]; then
  echo "check-layers: $faults fault(s)" >&2
  exit 1
fi
echo "check-layers: every include and folder fits the layers"
