#!/usr/bin/env bash
# Runs a Windows program under Wine, in the prefix that WINEPREFIX names (never the
# user's own ~/.wine): the emulator through which ctest runs the cross-built tests.
# Usage: WINEPREFIX=/tmp/some-prefix scripts/wine_run.sh program.exe [args...]
set -euo pipefail
if [ -z "${WINEPREFIX:-}" ]; then
  echo "wine_run.sh: WINEPREFIX must name a throwaway folder" >&2
  exit 1
fi
wine=${CRDS_WINE:-/usr/lib/wine/wine64}
# Quiet, no window system, no offer to install Mono or Gecko.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
exec "$wine" "$@"
