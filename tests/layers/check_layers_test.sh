#!/usr/bin/env bash
# scripts/check_layers.sh on small trees in a temporary folder, one include each: the
# arrows it lets through and the ones it stops, with and without --strict.
set -euo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check_layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# expected exit | options | file | its include line
cases=(
  "0||engine/a.cpp|#include \"platform/file_io.h\""
  "1||engine/a.cpp|#include \"files/walk/x.h\""
  "1||platform/a.cpp|#include \"engine/cipher.h\""
  "1||files/a.h|#include <QString>"
  "0||files/a.h|#include <string>"
  "1||cli/a.cpp|#include \"gui/common/twips.h\""
  "0||cli/a.cpp|#include \"files/deletion/x.h\""
  "1||gui/common/a.h|#include \"gui/window/form1.h\""
  "1||gui/common/a.h|#include \"gui/report/ui_services.h\""
  "1||gui/report/a.cpp|#include \"gui/commands/x.h\""
  "1||gui/report/a.cpp|#include \"gui/splash/x.h\""
  "0||gui/report/a.cpp|#include \"gui/common/app_texts.h\""
  "1||gui/splash/a.cpp|#include \"gui/report/x.h\""
  "1||gui/splash/a.cpp|#include \"gui/window/x.h\""
  "0||gui/commands/a.cpp|#include \"gui/report/numbered_handler.h\""
  "1||gui/commands/a.cpp|#include \"gui/window/form1.h\""
  "1||gui/commands/a.cpp|#include \"gui/splash/splash.h\""
  "1||gui/commands/a.cpp|#include \"cli/x.h\""
  "0||gui/window/a.cpp|#include \"gui/splash/splash.h\""
  "0||gui/window/a.cpp|#include <QWidget>"
  "0||gui/main.cpp|#include \"gui/window/form1.h\""
  "1||gui/other/a.cpp|#include <string>"
  "1||engine/a.cpp|  #  include \"files/x.h\""
  "0||engine/a.cpp|#include <unistd.h>"
  "1|--strict|engine/a.cpp|#include <unistd.h>"
  "1|--strict|gui/window/a.cpp|#include <windows.h>"
  "1|--strict|cli/a.cpp|#include <fcntl.h>"
  "0|--strict|platform/a_posix.cpp|#include <unistd.h>"
)

failed=0
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r expected options file include <<<"$c"
  n=$((n + 1))
  tree="$work/$n"
  mkdir -p "$tree/$(dirname "$file")"
  printf '%s\n' "$include" >"$tree/$file"
  set +e
  output=$("$script" $options "$tree" 2>&1)
  status=$?
  set -e
  if [ "$status" -ne "$expected" ]; then
    echo "FAIL: $file with '$include' ${options:+($options) }exits $status, expected $expected:"
    echo "$output" | sed 's/^/    /'
    failed=$((failed + 1))
  elif [ "$status" -eq 1 ] && ! grep -q "^layers: $file" <<<"$output"; then
    echo "FAIL: $file with '$include' ${options:+($options) }exits 1 without naming the file:"
    echo "$output" | sed 's/^/    /'
    failed=$((failed + 1))
  fi
done
echo "$((n - failed)) of $n cases as expected"
[ "$failed" -eq 0 ]
