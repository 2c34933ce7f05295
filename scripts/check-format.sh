#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ source is off the committed .clang-format.
# Run by ctest (FormatCheck); fix with: clang-format -i <files>
set -uo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "clang-format is not installed (Debian package clang-format); ./test installs it"
  exit 1
fi
# In parallel, a few files per call; each finding is "file:line:col: error: ...".
off=$(git ls-files -z -- '*.cpp' '*.h' |
  xargs -0 -r -P "$(nproc)" -n 16 clang-format --dry-run --Werror 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
if [ -n "$off" ]; then
  echo "$(printf '%s\n' "$off" | wc -l) file(s) off the committed format (clang-format -i them):"
  printf '  %s\n' $off
  exit 1
fi
echo "every C++ source matches .clang-format"
