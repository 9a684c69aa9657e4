#!/usr/bin/env bash
# `cpack -G DEB` from the build tree: the package holds the installed tree under /usr,
# declares the libraries the programs need, and lintian finds no error in it.
# Usage: debian_package.sh BUILD_DIR
set -euo pipefail
build=$1

for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (./test.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/*.deb)

depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6 libc6; do
  [[ $depends == *"$library"* ]] || fail "Depends lacks $library: $depends"
done
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/crds ./usr/bin/crds-cli ./usr/share/crds/x/o.cjs \
  ./usr/share/applications/example.quillmark.crds.desktop ./usr/share/doc/crds/copyright \
  ./usr/share/doc/crds/crds-delete-report.schema.json \
  ./usr/share/doc/crds/crds-wipe-report.schema.json \
  ./usr/share/kio/servicemenus/crds-destroy.desktop ./usr/share/nemo/actions/crds.nemo_action \
  ./usr/share/nautilus-python/extensions/crds_menu.py; do
  grep -q " $file\$" <<<"$contents" || fail "not in the package: $file"
done
# KIO runs only an executable service menu; the GNOME Files entry needs nautilus-python.
grep -q '^-rwxr-xr-x .* ./usr/share/kio/servicemenus/crds-destroy.desktop$' <<<"$contents" ||
  fail "the service menu is not executable in the package"
[[ $(dpkg-deb -f "$deb" Suggests) == *python3-nautilus* ]] || fail "Suggests lacks python3-nautilus"

status=0
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian reports errors"
echo "Debian package: OK"
