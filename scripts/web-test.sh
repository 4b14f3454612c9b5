#!/usr/bin/env bash
# The browser build, tested in headless Chromium: builds the web dependencies (cached in
# build/web-deps) and the `web` preset, builds the desktop game for the transcripts to compare
# with, runs the node checks of the web preset, serves build/web/app on 127.0.0.1 and runs
# tests/app/web/web_test.py against it.
# Screenshots stay in build/web/screenshots/. Extra arguments go to web_test.py (--only touch).
# JOBS sets the parallel compiles (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
# Emscripten's own tools run under node and find their modules here on Debian.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

command -v "${ROADTEST_CHROMIUM:-chromium}" >/dev/null || {
  echo "web-test: chromium is missing (bash scripts/install-deps.sh installs it)" >&2
  exit 1
}

bash scripts/web-deps.sh
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
# The headless game in node: the examiner, a scenario, and the store kept from one run to the next.
ctest --preset web
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target roadtest

log=$(mktemp)
python3 scripts/web-serve.py --root build/web/app >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -f "$log"' EXIT
# The server's first line names its address; wait for it (or for the server to die).
for _ in $(seq 600); do
  grep -q '^serving ' "$log" && break
  kill -0 "$server" 2>/dev/null || { cat "$log" >&2; exit 1; }
  sleep 0.1
done
url=$(sed -n 's/^serving .* at \(http[^ ]*\)$/\1/p' "$log" | head -n 1)
[ -n "$url" ] || { echo "web-test: the server named no address" >&2; cat "$log" >&2; exit 1; }
echo "web-test: $url"
python3 tests/app/web/web_test.py --url "$url" --desktop build/release/app/roadtest \
  --out build/web/screenshots "$@"
