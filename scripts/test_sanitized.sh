#!/usr/bin/env bash
# Builds the whole project with address and undefined-behaviour sanitizers and runs
# every test under them. Usage: scripts/test_sanitized.sh   (build folder: build-asan,
# or CRDS_ASAN_BUILD). Any sanitizer report fails the test that caused it.
# This build uses clang, the normal one GCC: each run of ./test.sh has both compilers
# build the whole tree, tests and window included, with warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${CRDS_ASAN_BUILD:-build-asan}
jobs=$(nproc 2>/dev/null || echo 2)
# A tree configured earlier for another compiler is configured afresh (the objects
# stay in ccache).
if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
fi
# No optimisation and line tables only: reports keep their file and line, and the
# build takes a third of the time of -O2 -g (sanitizers make both costly).
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
  -DCRDS_SANITIZE=ON -DCRDS_WERROR=ON -DCRDS_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The installation and package checks (label install) are about files and metadata, not
# memory: the normal build runs them.
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 -LE install
