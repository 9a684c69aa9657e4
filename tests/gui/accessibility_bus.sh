#!/usr/bin/env bash
# The real crds window on the accessibility bus, driven by keys alone
# (accessibility_bus.py), inside a virtual display (Xvfb) with a private D-Bus
# session. Two files in a temporary folder are listed on the command line and must be
# gone at the end. Skips (77) where the display, the bus or the Python bindings are
# missing.
# Usage: accessibility_bus.sh PATH_TO_CRDS
set -euo pipefail
crds=$1
here=$(cd "$(dirname "$0")" && pwd)

skip() { echo "SKIP: $*"; exit 77; }

command -v Xvfb >/dev/null || skip "Xvfb is not installed (./test.sh installs xvfb)"
command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed (dbus)"
command -v xdotool >/dev/null || skip "xdotool is not installed (./test.sh installs xdotool)"
[ -x /usr/libexec/at-spi-bus-launcher ] ||
  skip "the accessibility bus launcher is missing (./test.sh installs at-spi2-core)"
# The system's Python has the Debian bindings, where another python3 comes first on PATH.
python=
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c 'import pyatspi' 2>/dev/null; then
    python=$(command -v "$candidate")
    break
  fi
done
[ -n "$python" ] || skip "no python3 with pyatspi (./test.sh installs python3-pyatspi)"

work=$(mktemp -d)
xvfb=
cleanup() {
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number when it is ready (xvfb-run -a
# guesses one, which two tests starting together can both take).
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 600); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || { cat "$work/xvfb.log"; skip "Xvfb did not start"; }
  sleep 0.1
done
[ -s "$work/display" ] || skip "Xvfb gave no display within a minute"
export DISPLAY=:$(head -n 1 "$work/display")
# Under the sanitizers: the X keyboard library copies its names with strndup from
# buffers that end without a NUL, which is allowed but what strict string checks report.
[ -z "${ASAN_OPTIONS:-}" ] || export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
# The program's settings and runtime files stay in the temporary folder.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
mkdir "$work/files"
printf 'first file to destroy\n' >"$work/files/first.txt"
printf 'second file to destroy\n' >"$work/files/second.txt"

status=0
dbus-run-session -- "$python" "$here/accessibility_bus.py" "$crds" \
  "$work/files/first.txt" "$work/files/second.txt" </dev/null || status=$?
exit "$status"
