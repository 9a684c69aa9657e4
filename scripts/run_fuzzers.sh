#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time from its
# seed corpus. Usage: scripts/run_fuzzers.sh [seconds per target] [target...]
#   CRDS_FUZZ_BUILD  build folder (default build-fuzz)
#   CRDS_FUZZ_WORK   folder that keeps the grown corpora between runs (default: a
#                    temporary folder, removed afterwards); the seeds are never written
#   CRDS_FUZZ_FLAGS  more libFuzzer flags, e.g. -len_control=0 to try long inputs at once
#   CRDS_FUZZ_JOBS   how many targets run at once (default 2)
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

# One target: runs it, leaves its verdict in <build>/findings/<target>.result.
fuzz_one() {
  local t=$1 log="$build/findings/$1.log"
  mkdir -p "$work/$t" "$build/findings/$t"
  # New inputs go to the first folder only, so the seed folder stays as committed.
  if "$build/bin/fuzz_$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" \
       -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/findings/$t/" ${CRDS_FUZZ_FLAGS:-} \
       "$work/$t" "fuzz/corpus/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz_$t: ${runs:-?} runs in ${seconds}s, no finding" >"$build/findings/$t.result"
  else
    { echo "fuzz_$t: FINDING (see $log and $build/findings/$t/)"; tail -n 40 "$log"; } \
      >"$build/findings/$t.result"
  fi
}

# Two targets at a time by default: one per core of a small machine.
jobs=${CRDS_FUZZ_JOBS:-2}
for t in "${targets[@]}"; do
  rm -f "$build/findings/$t.result"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  fuzz_one "$t" &
done
wait

failed=0
for t in "${targets[@]}"; do
  cat "$build/findings/$t.result" 2>/dev/null || { echo "fuzz_$t: did not run"; failed=1; }
  grep -q "no finding" "$build/findings/$t.result" 2>/dev/null || failed=1
done
exit $failed
