#!/usr/bin/env bash
# The Windows layer, built and run: crds_engine, crds_files, crds-cli and their tests,
# cross-built with MinGW-w64 (build-mingw, or CRDS_MINGW_BUILD) and run under Wine in a
# throwaway prefix that is removed afterwards. Skips, saying so, only when the packages
# cannot be installed. Usage: scripts/test_windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/ensure_deps.sh
if ! crds_ensure_deps "${crds_windows_packages[@]}"; then
  echo "Windows tests SKIPPED: the packages ${crds_windows_packages[*]} could not be installed" >&2
  exit 0
fi

build=${CRDS_MINGW_BUILD:-build-mingw}
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCRDS_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"

# Debian keeps the launcher off PATH.
wine=$(dpkg -L wine64 | grep -m1 '/wine64$')
export CRDS_WINE=$wine
export WINEPREFIX
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/crds-wine.XXXXXX")
wineserver=$(dirname "$wine")/wineserver
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
# One server for the whole run, and the prefix made before the first test needs it.
"$wineserver" -p
scripts/wine_run.sh wineboot -i >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
