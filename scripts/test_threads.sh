#!/usr/bin/env bash
# Builds the engine, the file services and crds-cli with ThreadSanitizer and runs their
# tests under it: the two-thread scrambling and `crds-cli delete -j`. Not part of
# ./test.sh (it adds a build of its own); run it after changing anything that threads
# share. Usage: scripts/test_threads.sh   (build folder: build-tsan, or CRDS_TSAN_BUILD).
# Any race report fails the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${CRDS_TSAN_BUILD:-build-tsan}
jobs=$(nproc 2>/dev/null || echo 2)
# Warnings are not errors here: GCC 12 warns falsely about some standard containers
# under ThreadSanitizer's instrumentation; the normal build holds the line.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRDS_TSAN=ON \
  -DCRDS_WERROR=OFF -DCRDS_BUILD_GUI=OFF -DCRDS_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 -LE install
