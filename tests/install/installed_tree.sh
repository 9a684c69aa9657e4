#!/usr/bin/env bash
# The installation as a user gets it: `cmake --install` into a temporary prefix, then
# what the desktop's own checkers say of the desktop entry and the AppStream metadata,
# the reports' JSON Schemas, the manual pages through man's warnings, the bash completion, `crds-cli --version`,
# and the installed `crds` started offscreen, where it must find its side files in
# share/crds (seen through strace where it may trace).
# Usage: installed_tree.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
app_id=example.quillmark.crds

for tool in desktop-file-validate appstreamcli man; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (./test.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/usr
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for file in bin/crds bin/crds-cli \
  share/crds/HAND-M.CUR share/crds/x/o.cjs share/crds/Splash/splash.png \
  "share/crds/Samples/Sample Notes.txt" \
  share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
  share/icons/hicolor/16x16/apps/$app_id.png share/icons/hicolor/32x32/apps/$app_id.png \
  share/icons/hicolor/48x48/apps/$app_id.png share/icons/hicolor/256x256/apps/$app_id.png \
  share/man/man1/crds-cli.1.gz share/man/man1/crds.1.gz \
  share/bash-completion/completions/crds-cli share/doc/crds/copyright \
  share/doc/crds/crds-delete-report.schema.json share/doc/crds/crds-wipe-report.schema.json; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done
for schema in "$prefix"/share/doc/crds/*.schema.json; do
  python3 -m json.tool "$schema" >/dev/null || fail "not JSON: $schema"
done
# Nothing beside the installed program: it has to look in share/crds.
[ "$(ls "$prefix/bin")" = "$(printf 'crds\ncrds-cli')" ] || fail "bin/ holds more than the programs"

desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop entry"
grep -q '^Exec=crds %F$' "$prefix/share/applications/$app_id.desktop" || fail "Exec takes no files"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "metainfo"
# The window's languages in the menus and software centres too.
for lang in de es fr; do
  for key in Name GenericName Comment Keywords; do
    grep -q "^$key\[$lang\]=." "$prefix/share/applications/$app_id.desktop" ||
      fail "desktop entry: no $key[$lang]"
  done
  for element in name summary p; do
    grep -q "<$element xml:lang=\"$lang\">" "$prefix/share/metainfo/$app_id.metainfo.xml" ||
      fail "metainfo: no <$element xml:lang=\"$lang\">"
  done
done

for page in "$prefix"/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

if [ -r /usr/share/bash-completion/bash_completion ]; then
  # Each case: the command, the word begun, what completes it.
  for case in "delete --rec --recursive" "wipe-free --rep --report"; do
    read -r command begun expected <<<"$case"
    completed=$(bash -c '
      source /usr/share/bash-completion/bash_completion
      source "$1"
      COMP_WORDS=(crds-cli "$2" "$3"); COMP_CWORD=2; COMP_LINE="crds-cli $2 $3"
      COMP_POINT=${#COMP_LINE}; COMPREPLY=()
      _crds_cli
      echo "${COMPREPLY[*]}"' bash "$prefix/share/bash-completion/completions/crds-cli" \
      "$command" "$begun")
    [ "$completed" = "$expected" ] || fail "bash completion of $command $begun gave '$completed'"
  done
else
  echo "note: bash-completion is not installed; the completion was not tried"
fi

[ "$("$prefix/bin/crds-cli" --version)" = "crds-cli $version" ] || fail "crds-cli --version"
[ "$("$prefix/bin/crds" --version)" = "crds $version" ] || fail "crds --version"

# The window program, offscreen, with its settings in the scratch folder; still running
# after a few seconds means it started. The side files are read at start-up.
home=$work/home
mkdir -m 700 "$home"
run_crds=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config"
  XDG_RUNTIME_DIR="$home" QT_QPA_PLATFORM=offscreen BROWSER=true)
trace=$work/trace
if command -v strace >/dev/null && strace -qq -o /dev/null true 2>/dev/null; then
  status=0
  timeout 4 strace -f -qq -e trace=openat -e signal=none -o "$trace" \
    "${run_crds[@]}" "$prefix/bin/crds" >"$work/out" 2>&1 || status=$?
  [ "$status" -eq 124 ] || { cat "$work/out"; fail "crds ended by itself ($status)"; }
  for side in HAND-M.CUR x/o.cjs Splash/splash.png; do
    grep -E "openat\(AT_FDCWD, \"$prefix/share/crds/$side\", .*\) = [0-9]+$" "$trace" >/dev/null ||
      fail "crds did not read $prefix/share/crds/$side"
  done
else
  echo "note: strace cannot trace here; only the start of crds is checked"
  status=0
  timeout 4 "${run_crds[@]}" "$prefix/bin/crds" >"$work/out" 2>&1 || status=$?
  [ "$status" -eq 124 ] || { cat "$work/out"; fail "crds ended by itself ($status)"; }
fi
echo "installed tree: OK"
