#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what clang-format makes of it.
# Usage: scripts/check_format.sh   (fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i)
set -euo pipefail
cd "$(dirname "$0")/.."
if git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror; then
  echo "format: all C++ files follow .clang-format"
else
  echo "format: the files above differ from .clang-format (fix: git ls-files '*.cpp' '*.h' | xargs clang-format -i)" >&2
  exit 1
fi
