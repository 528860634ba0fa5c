#!/usr/bin/env bash
# The TypeId tests of tests/core/any built with clang: its spellings of type
# names differ from GCC's (a function-local class is a bare name there), and
# the product and the unit tests build with GCC. Both units are compiled
# with clang and linked against the static archive and GoogleTest of this
# build, then run.
# usage: check_type_id_clang.sh SOURCE_DIR CLANGXX TESTLIB GTEST_LIB... --
#        INCLUDE_DIR...
set -uo pipefail
root=$1 clang=$2 testlib=$3
shift 3
libs=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  libs+=("$1")
  shift
done
[ $# -gt 0 ] && shift
includes=()
for dir in "$@"; do
  # The compiler's own search directories stay where they are: naming them
  # again would break the C++ library's #include_next.
  case $dir in
  /usr/include | /usr/local/include) continue ;;
  esac
  includes+=(-isystem "$dir")
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
objs=()
for unit in any_test type_id_unit_test; do
  if ! "$clang" -std=c++20 -O1 -Wall -Wextra -Werror \
      -Wno-missing-field-initializers -I"$root" "${includes[@]}" \
      -c "$root/tests/core/any/$unit.cpp" -o "$work/$unit.o" 2>"$work/err"; then
    echo "TypeId under clang: $unit.cpp does not compile:"
    cat "$work/err"
    exit 1
  fi
  objs+=("$work/$unit.o")
done
if ! "$clang" "${objs[@]}" "$testlib" "${libs[@]}" -lpthread -ldl \
    -o "$work/any_test" 2>"$work/err"; then
  echo "TypeId under clang: does not link:"
  cat "$work/err"
  exit 1
fi
"$work/any_test" --gtest_brief=1
