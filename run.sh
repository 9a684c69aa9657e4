#!/usr/bin/env bash
# Builds the release program (crds and its side files, nothing else) and starts it.
# Usage: ./run.sh [FILE_OR_FOLDER]...
set -euo pipefail
here=$PWD
cd "$(dirname "$0")"
root=$PWD
. scripts/ensure_deps.sh
crds_ensure_deps

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCRDS_BUILD_BENCH=OFF >/dev/null
cmake --build build-release --target crds -j "$jobs"
# Paths given are taken from where ./run.sh was started.
cd "$here"
exec "$root/build-release/bin/crds" "$@"
