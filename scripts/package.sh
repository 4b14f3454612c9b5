#!/usr/bin/env bash
# Builds the Debian package of the release build, installs it with dpkg, runs the installed game
# from its installed path (the driving examiner on level 0, headless), and removes it again.
# Needs root (or sudo) for dpkg. Usage: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# Configure only a fresh tree: configuring again with other settings would rebuild it all.
[ -f build/release/CMakeCache.txt ] || cmake --preset release >/dev/null
cmake --build --preset release -j"${JOBS:-6}" --target roadtest roadtest_window
(cd build/release && cpack -G DEB >/dev/null)
deb=$(ls -t build/release/roadtest_*.deb | head -1)
echo "package: $deb"
dpkg-deb --info "$deb" | grep -E '^ (Package|Version|Depends):'
# libcurl is opened at run time, not linked: the package must name it itself.
dpkg-deb -f "$deb" Depends | grep -q 'libcurl4' ||
  { echo "FAIL the package does not depend on libcurl4" >&2; exit 1; }

if dpkg -s roadtest >/dev/null 2>&1; then
  echo "roadtest is installed already; remove it first (dpkg -r roadtest)" >&2
  exit 1
fi
cleanup() { as_root dpkg -r roadtest >/dev/null || true; }
trap cleanup EXIT
as_root dpkg -i "$deb" >/dev/null
for f in /usr/bin/roadtest /usr/bin/roadtest-window.so /usr/share/roadtest/assets/assets.json \
         /usr/share/applications/roadtest.desktop /usr/share/icons/hicolor/128x128/apps/roadtest.png; do
  [ -e "$f" ] || { echo "FAIL the package does not install $f" >&2; exit 1; }
done
# The installed game finds its assets beside its binary, not in the source tree it was built from.
where=$(/usr/bin/roadtest --help 2>&1 | sed -n 's/^assets: //p')
[ "$where" = /usr/share/roadtest/assets ] || { echo "FAIL the installed game reads assets from '$where'" >&2; exit 1; }
data=$(mktemp -d)
(cd / && /usr/bin/roadtest --headless --data-dir "$data" --examine T1_L0) | tail -3
rm -rf "$data"
cleanup
trap - EXIT
if dpkg -s roadtest >/dev/null 2>&1; then
  echo "FAIL roadtest is still installed" >&2
  exit 1
fi
echo "package installed, ran and removed"
