#!/usr/bin/env bash
# Every C++ source and header of the tree matches the committed .clang-format.
# usage: check_format.sh SOURCE_DIR
set -uo pipefail
cd "$1"
format=$(command -v clang-format || command -v clang-format-14 || true)
if [ -z "$format" ]; then
  echo "format: clang-format not found"
  exit 1
fi
mapfile -t files < <(find core alloc std velk tests bench fuzz examples \
  \( -name '*.h' -o -name '*.cpp' \) -not -path '*/compile_fail/*' | sort)
if ! "$format" --dry-run -Werror "${files[@]}" 2>/tmp/velk-format-$$.log; then
  grep -E '^[^ ].*: (error|warning):' /tmp/velk-format-$$.log | cut -d: -f1 | sort | uniq -c
  echo "format: run clang-format -i on the files above"
  rm -f /tmp/velk-format-$$.log
  exit 1
fi
rm -f /tmp/velk-format-$$.log
echo "format: ok (${#files[@]} files)"
