#!/usr/bin/env bash
# Compiles the usage example at the top of every umbrella header (velk/*.h),
# the one the API reference puts first on the facility's page, so that the
# examples stay true: each in a translation unit of its own that includes the
# umbrella header and velk/print.h, in ISO and in GNU mode. An example that
# defines the program's main function (VELK_MAIN or main) is compiled at
# namespace scope, one that uses VELK_TRY in a function returning an io::Result, any
# other in a function of its own.
# usage: check_examples.sh SOURCE_DIR CXX
set -euo pipefail
src=$1 cxx=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The example: the first run of lines of the opening comment indented past
# its text, up to the next prose line.
example_of() {
  awk '
    !/^\/\// { exit }
    {
      text = $0
      sub(/^\/\/ ?/, "", text)
      if (text ~ /^  /) { started = 1; print substr(text, 3); next }
      if (started && text != "") exit
      if (started) print ""
    }' "$1"
}

failed=0 count=0
for header in "$src"/velk/*.h; do
  name=$(basename "$header" .h)
  # The example's own #include lines go first; the umbrella header is
  # included anyway.
  example=$(example_of "$header" | grep -v '^#include' || true)
  includes=$(example_of "$header" | grep '^#include' || true)
  if [ -z "$example" ]; then
    echo "examples: velk/$name.h has no usage example"
    failed=1
    continue
  fi
  tu=$work/$name.cpp
  {
    echo "#include \"velk/$name.h\""
    echo '#include "velk/print.h"'
    echo '#include <utility>'
    echo "$includes"
    if grep -qE 'VELK_MAIN|int main\(' <<<"$example"; then
      echo "$example"
    elif grep -q 'VELK_TRY' <<<"$example"; then
      echo '[[maybe_unused]] static velk::std::io::Result<velk::Unit> example() {'
      echo "$example"
      echo '  return velk::Ok(velk::Unit{});'
      echo '}'
    else
      echo '[[maybe_unused]] static void example() {'
      echo "$example"
      echo '}'
    fi
  } >"$tu"
  for std in c++20 gnu++20; do
    if ! "$cxx" -std=$std -fsyntax-only -I"$src" -Wall -Wextra -Werror \
      -Wno-unused-variable -Wno-unused-but-set-variable "$tu" 2>"$work/log"; then
      echo "examples: the example of velk/$name.h does not compile (-std=$std):"
      cat -n "$tu"
      head -n 30 "$work/log"
      failed=1
    fi
  done
  count=$((count + 1))
done
[ $failed -eq 0 ] || exit 1
echo "examples: ok ($count umbrella headers)"
