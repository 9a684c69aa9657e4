#!/usr/bin/env bash
# Checks that the includes of the program's sources point one way:
#   platform <- engine <- files <- {gui, cli}
# and inside gui/:
#   common <- report <- commands <- window <- main.cpp
#   common <- splash <- window
# that platform/, engine/ and files/ include no Qt, and reports the system headers
# (unistd.h, fcntl.h, windows.h) included outside platform/; with --strict those fail too.
# Tests, benchmarks and fuzzers may include anything.
# Usage: scripts/check_layers.sh [--strict] [SOURCE_DIR]   (exit 0 clean, 1 with findings)
set -euo pipefail

strict=0
if [ "${1:-}" = "--strict" ]; then
  strict=1
  shift
fi
root=${1:-"$(dirname "$0")/.."}
cd "$root"

# folder: the folders it may include from (its own always). A file takes the first rule
# whose folder holds it, so gui/'s subfolders come before gui/ itself (main.cpp).
rules=(
  "platform/:"
  "engine/:platform/"
  "files/:platform/ engine/"
  "cli/:platform/ engine/ files/"
  "gui/common/:platform/ engine/ files/"
  "gui/report/:platform/ engine/ files/ gui/common/"
  "gui/splash/:platform/ engine/ files/ gui/common/"
  "gui/commands/:platform/ engine/ files/ gui/common/ gui/report/"
  "gui/window/:platform/ engine/ files/ gui/common/ gui/report/ gui/splash/ gui/commands/"
  "gui/:platform/ engine/ files/ gui/"
)
# The project's own top folders: a quoted include under one of them is checked.
project_roots="platform/ engine/ files/ gui/ cli/"
no_qt="platform/ engine/ files/"
system_headers="unistd.h fcntl.h windows.h"

failures=0
reports=0

rule_of() {  # file -> "folder:allowed", or nothing
  local file=$1 rule
  for rule in "${rules[@]}"; do
    case "$file" in
      "${rule%%:*}"*) echo "$rule"; return ;;
    esac
  done
}

starts_with_any() {  # text, space-separated prefixes
  local text=$1 prefix
  for prefix in $2; do
    case "$text" in "$prefix"*) return 0 ;; esac
  done
  return 1
}

sources=$(find platform engine files gui cli -type f \( -name '*.h' -o -name '*.cpp' \) \
            2>/dev/null | sort || true)
if [ -z "$sources" ]; then
  echo "layers: no sources under $root" >&2
  exit 1
fi

for file in $sources; do
  rule=$(rule_of "$file")
  folder=${rule%%:*}
  allowed="$folder ${rule#*:}"
  # A gui subfolder that the table does not name has no place in the order yet.
  if [ "$folder" = "gui/" ] && [ "${file#gui/*/}" != "$file" ]; then
    echo "layers: $file: gui/$(echo "${file#gui/}" | cut -d/ -f1)/ has no rule in scripts/check_layers.sh"
    failures=$((failures + 1))
    continue
  fi
  while IFS= read -r line; do
    number=${line%%:*}
    text=${line#*:}
    if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
      target=${BASH_REMATCH[1]}
      if starts_with_any "$target" "$project_roots" && ! starts_with_any "$target" "$allowed"; then
        echo "layers: $file:$number includes $target (${folder} may include only: $allowed)"
        failures=$((failures + 1))
      fi
    elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
      target=${BASH_REMATCH[1]}
      if starts_with_any "$file" "$no_qt" && [[ $target =~ ^Q ]]; then
        echo "layers: $file:$number includes <$target> (no Qt in $no_qt)"
        failures=$((failures + 1))
      fi
      if ! starts_with_any "$file" "platform/" && [[ " $system_headers " == *" ${target,,} "* ]]; then
        if [ "$strict" -eq 1 ]; then
          echo "layers: $file:$number includes <$target> (only platform/ includes the system's headers)"
          failures=$((failures + 1))
        else
          echo "layers (report only): $file:$number includes <$target> outside platform/"
          reports=$((reports + 1))
        fi
      fi
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done

if [ "$failures" -gt 0 ]; then
  echo "layers: $failures include(s) against the order" >&2
  exit 1
fi
if [ "$reports" -gt 0 ]; then
  echo "layers: every include follows the order ($reports system header include(s) outside platform/ reported above)"
else
  echo "layers: every include follows the order"
fi
