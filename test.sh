#!/usr/bin/env bash
# Builds everything and runs every test. Usage: ./test.sh
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure_deps.sh
crds_ensure_deps "${crds_test_packages[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRDS_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

# Reliability: the whole suite again under address and undefined-behaviour sanitizers
# (build-asan), then each fuzzer for a short bounded time from its seeds (build-fuzz).
scripts/test_sanitized.sh
scripts/run_fuzzers.sh 25
