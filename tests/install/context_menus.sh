#!/usr/bin/env bash
# "Destroy with crds" as each file manager reads it, from a `cmake --install` into a
# temporary prefix:
#   dolphin   the KIO service menu: executable, and desktop-file-validate's verdict
#   nemo      the Nemo action read as Nemo reads it (a GKeyFile)
#   nautilus  the GNOME Files extension loaded with the real Nautilus bindings and
#             asked for its menu items (context_menus.py)
# Usage: context_menus.sh BUILD_DIR dolphin|nemo|nautilus
set -euo pipefail
build=$1
manager=$2
here=$(cd "$(dirname "$0")" && pwd)

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# The Python that has the GObject bindings: the system's own, where another python3
# comes first on PATH.
python_with_gi() {
  local candidate
  for candidate in python3 /usr/bin/python3; do
    if command -v "$candidate" >/dev/null && "$candidate" -c 'import gi' 2>/dev/null; then
      command -v "$candidate"
      return 0
    fi
  done
  return 1
}

case $manager in
  dolphin)
    command -v desktop-file-validate >/dev/null ||
      skip "desktop-file-validate is not installed (./test.sh installs desktop-file-utils)"
    ;;
  nemo)
    python=$(python_with_gi) || skip "no python3 with gi (./test.sh installs python3-gi)"
    ;;
  nautilus)
    python=$(python_with_gi) || skip "no python3 with gi (./test.sh installs python3-gi)"
    "$python" -c 'import gi; gi.require_version("Nautilus", "4.0")' 2>/dev/null ||
      skip "the Nautilus 4.0 bindings are not installed (./test.sh installs gir1.2-nautilus-4.0)"
    ;;
  *) fail "unknown file manager '$manager'" ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/usr
cmake --install "$build" --prefix "$prefix" >/dev/null

case $manager in
  dolphin)
    menu=$prefix/share/kio/servicemenus/crds-destroy.desktop
    [ -f "$menu" ] || fail "not installed: $menu"
    # KIO shows a service menu only when its file may be executed.
    [ -x "$menu" ] || fail "the service menu is not executable"
    # The validator knows free-desktop entries, not KIO's: it rejects KIO's pseudo type
    # all/allfiles and the keys MimeType and Actions under Type=Service, which KIO needs.
    # Those three and nothing else; every other complaint (a bad field code, a missing
    # Name, an action group that does not parse) fails.
    status=0
    desktop-file-validate "$menu" >"$work/validate" 2>&1 || status=$?
    only_for_applications='is present in group "Desktop Entry", but the type is "Service"'
    only_for_applications+=' while this key is only valid for type "Application"$'
    unexpected=$(grep -v \
      -e 'value "all/allfiles" which is an invalid MIME type: "all" is an unregistered media type$' \
      -e "key \"MimeType\" $only_for_applications" \
      -e "key \"Actions\" $only_for_applications" \
      "$work/validate" || true)
    [ -z "$unexpected" ] || { cat "$work/validate"; fail "desktop-file-validate: $unexpected"; }
    [ "$status" -eq 0 ] || [ -s "$work/validate" ] || fail "desktop-file-validate failed silently"
    # What KIO reads: the plugin type, local files and folders, and the one action starting crds
    # with the selection's paths.
    for line in 'Type=Service' 'X-KDE-ServiceTypes=KonqPopupMenu/Plugin' \
      'MimeType=all/allfiles;inode/directory;' 'X-KDE-Protocols=file' 'Actions=destroy;' \
      '[Desktop Action destroy]' 'Name=Destroy with crds' 'Exec=crds %F'; do
      grep -qxF "$line" "$menu" || fail "the service menu lacks '$line'"
    done
    ;;
  nemo | nautilus)
    "$python" "$here/context_menus.py" "$manager" "$prefix" "$work" ||
      fail "$manager"
    ;;
esac
echo "$manager context menu: OK"
