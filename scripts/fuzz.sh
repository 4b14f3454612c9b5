#!/usr/bin/env bash
# Builds every fuzz target with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer,
# replays the kept regression inputs, then fuzzes each target for a bounded time from a corpus
# seeded with the shipped files. Fails on the first crash, printing the input; the crashing input
# is copied to fuzz/regressions/<target>/ to be committed as a regression case.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET]   (default 10: about a minute for the six targets)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
per_target=${1:-10}
build=build/fuzz
jobs=${FUZZ_JOBS:-6}

command -v clang++ >/dev/null || { echo "fuzz: clang++ is missing (scripts/install-deps.sh)"; exit 1; }
# Sources compiled together in batches over precompiled headers: the build takes well under half
# the time on two cores (each file on its own is compiled by the release and sanitizer builds).
flags="-O1 -g -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DROADTEST_FUZZ=ON -DROADTEST_FRONTEND=OFF -DROADTEST_BENCH=OFF -DROADTEST_PCH=ON -DCMAKE_UNITY_BUILD=ON >/dev/null
targets=(scene scenario promo ad_settings date_time store_values)
cmake --build "$build" -j"$jobs" --target "${targets[@]/#/fuzz_}"

# Seeds: the files the game ships for each parser.
seeds() {
  case "$1" in
    scene) ls assets/templates/*.json; find tests -path '*/scenes/*.json' ;;
    scenario) find tests -name '*.scn' ;;
    promo) ls assets/promo/* ;;
    ad_settings) ls assets/ads/*.json ;;
    date_time) ;;
    store_values) ;;
  esac
}

# The store and settings targets write a file per input: keep it in memory where there is one.
[ -d /dev/shm ] && [ -w /dev/shm ] && export TMPDIR=/dev/shm
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in "${targets[@]}"; do
  bin="$build/fuzz/fuzz_$t"
  kept="fuzz/regressions/$t"
  corpus="$build/corpus/$t"
  mkdir -p "$corpus" "$build/crashes/$t"
  while read -r f; do [ -n "$f" ] && cp -n "$f" "$corpus/" 2>/dev/null || true; done < <(seeds "$t")
  case "$t" in
    date_time) printf '2026-12-26T01:02:03.0000000Z' >"$corpus/seed1"; printf '0001-01-01T00:00:00.0000000Z' >"$corpus/seed2" ;;
    store_values) printf '\x05Cash\x00\x00\x07\x00\x00\x00\x00\x00\x00\x00\x04\x04' >"$corpus/seed1" ;;
  esac
  # The crashes found so far, each run once.
  if compgen -G "$kept/*" >/dev/null; then
    if ! "$bin" "$kept"/* >"$build/$t.regressions.log" 2>&1; then
      echo "fuzz $t: a kept regression input fails again:"; tail -40 "$build/$t.regressions.log"
      status=1; continue
    fi
  fi
  log="$build/$t.log"
  if "$bin" "$corpus" -max_total_time="$per_target" -timeout=20 -rss_limit_mb=3072 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/crashes/$t/" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz $t: no crash; $runs inputs executed in ${per_target} s"
  else
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    echo "fuzz $t: CRASH after $runs inputs"
    grep -E 'ERROR|runtime error|SUMMARY|fuzz property|#[0-9]+ 0x' "$log" | head -30
    for crash in "$build/crashes/$t"/*; do
      [ -f "$crash" ] || continue
      mkdir -p "$kept"
      cp "$crash" "$kept/"
      echo "input ($(wc -c <"$crash") bytes), kept as $kept/$(basename "$crash"):"
      head -c 2000 "$crash" | od -An -c | head -20
    done
    status=1
  fi
done
exit $status
