#!/usr/bin/env bash
# Builds everything and runs every test.
# Usage: ./test.sh           the full run (what CI runs)
#        ./test.sh --quick   one build and its tests: the loop to live in while working
set -euo pipefail
cd "$(dirname "$0")"
quick=0
case "${1:-}" in
  --quick) quick=1 ;;
  "") ;;
  *) echo "usage: ./test.sh [--quick]" >&2; exit 2 ;;
esac
. scripts/ensure_deps.sh
crds_ensure_deps "${crds_test_packages[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRDS_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
[ "$quick" -eq 1 ] && exit 0

# The committed .clang-format, applied to every C++ file.
scripts/check_format.sh

# Reliability: the whole suite again under address and undefined-behaviour sanitizers
# (build-asan), then each fuzzer for a short bounded time from its seeds (build-fuzz).
scripts/test_sanitized.sh
scripts/run_fuzzers.sh 25

# The Windows layer: crds-cli and the Qt-free libraries cross-built with MinGW-w64
# (build-mingw), their tests run under Wine in a throwaway prefix.
scripts/test_windows.sh
