#!/usr/bin/env bash
# Fails, naming the files, when a tracked C++ source is off the committed .clang-format.
# Run by ctest (FormatCheck); fix with: clang-format -i <files>
set -uo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null 2>&1; then
  echo "clang-format is not installed (Debian package clang-format); ./test installs it"
  exit 1
fi
off=()
while IFS= read -r -d '' file; do
  clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || off+=("$file")
done < <(git ls-files -z -- '*.cpp' '*.h' 2>/dev/null)
if [ ${#off[@]} -gt 0 ]; then
  echo "${#off[@]} file(s) off the committed format (clang-format -i them):"
  printf '  %s\n' "${off[@]}"
  exit 1
fi
echo "every C++ source matches .clang-format"
