#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Sourced by run.sh and test.sh; quick when everything is present.
crds_packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev fonts-liberation
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev libssl-dev nlohmann-json3-dev
)
# The Windows build and its run under Wine (scripts/test_windows.sh): MinGW-w64, Wine,
# and the GoogleTest sources to build for Windows.
crds_windows_packages=(g++-mingw-w64-x86-64-posix wine64 googletest)
# Only for ./test.sh: clang with its libFuzzer and sanitizer runtimes for the fuzzers,
# clang-format for the format check; the desktop's and Debian's own checkers for the
# installation and the package (desktop-file-validate, appstreamcli, lintian, man's
# warnings, bash completion, dpkg-shlibdeps), the GObject bindings that read the Nemo
# action and load the GNOME Files extension with the real Nautilus interfaces, and
# strace to see what the installed program reads and to kill a delete run or a crypt at
# each of its writes; the file systems of the acceptance tests' loop images and GNU time for the
# benchmarks' peak memory; the JSON Schema checker for the deletion report; a virtual
# display, the accessibility bus, its Python bindings and xdotool for the window's run by
# keys on that bus; and the Windows packages.
crds_test_packages=(clang libclang-rt-14-dev clang-format python3-jsonschema
  desktop-file-utils appstream lintian man-db bash-completion dpkg-dev strace
  python3-gi gir1.2-nautilus-4.0 python3-nautilus
  e2fsprogs xfsprogs btrfs-progs time
  xvfb at-spi2-core python3-pyatspi xdotool dbus-daemon
  "${crds_windows_packages[@]}")

crds_ensure_deps() {
  local missing=()
  local p
  for p in "${crds_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}
