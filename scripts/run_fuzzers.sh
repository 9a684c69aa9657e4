#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time from its
# seed corpus. Usage: scripts/run_fuzzers.sh [seconds per target] [target...]
#   CRDS_FUZZ_BUILD  build folder (default build-fuzz)
#   CRDS_FUZZ_WORK   folder that keeps the grown corpora between runs (default: a
#                    temporary folder, removed afterwards); the seeds are never written
#   CRDS_FUZZ_FLAGS  more libFuzzer flags, e.g. -len_control=0 to try long inputs at once
# A finding stops with exit 1; its input is kept in <build>/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-25}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(he3_decode he3_roundtrip container_unscramble crypt_text_decode)
build=${CRDS_FUZZ_BUILD:-build-fuzz}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCRDS_FUZZ=ON -DCRDS_BUILD_GUI=OFF -DCRDS_BUILD_BENCH=OFF -DCRDS_WERROR=ON >/dev/null
cmake --build "$build" -j 2 --target crds_fuzzers

work=${CRDS_FUZZ_WORK:-}
if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi

# Longest input per target: past the decoders' 10000-byte checkpoints, short for names.
max_len() {
  case "$1" in
    crypt_text_decode) echo 1024 ;;
    *) echo 16384 ;;
  esac
}

failed=0
for t in "${targets[@]}"; do
  mkdir -p "$work/$t" "$build/findings/$t"
  log="$build/findings/$t.log"
  # New inputs go to the first folder only, so the seed folder stays as committed.
  if "$build/bin/fuzz_$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" \
       -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/findings/$t/" ${CRDS_FUZZ_FLAGS:-} \
       "$work/$t" "fuzz/corpus/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz_$t: ${runs:-?} runs in ${seconds}s, no finding"
  else
    failed=1
    echo "fuzz_$t: FINDING (see $log and $build/findings/$t/)"
    tail -n 40 "$log"
  fi
done
exit $failed
