#!/usr/bin/env bash
# Builds the release program and starts it. Usage: ./run.sh
set -euo pipefail
cd "$(dirname "$0")"
. scripts/ensure_deps.sh
crds_ensure_deps

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCRDS_BUILD_BENCH=OFF >/dev/null
cmake --build build-release -j "$jobs"
exec build-release/bin/crds "$@"
