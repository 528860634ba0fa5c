#!/usr/bin/env bash
# What format strings leave in a program's object: compiles the forty-string
# plug-in source as a program would (default visibility, no library flags) at
# -O0 and -O2, in strict and GNU mode, and checks that it holds no
# STB_GNU_UNIQUE symbol at all, and that its global and weak symbols are
# exactly those of the same source with one string of each shape: nothing
# global, weak or exported per string.
# usage: check_format_symbols.sh SOURCE_DIR CXX NM
set -uo pipefail
root=$1 cxx=$2 nm=$3
src=$root/tests/alloc/fmt/unload/forty_formats.cpp
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for std in c++20 gnu++20; do
  for opt in -O0 -O2; do
    tag="-std=$std $opt"
    for n in 0 1; do
      if ! "$cxx" -std=$std $opt -fPIC -I"$root" -DVELK_TEST_ONE_OF_EACH=$n \
          -c "$src" -o "$work/$n.o" 2>"$work/err"; then
        echo "format symbols ($tag): does not compile:"
        cat "$work/err"
        exit 1
      fi
      # Defined global symbols, any binding, with their nm type letter.
      "$nm" --defined-only "$work/$n.o" |
        awk '$2 ~ /^[A-Zuvw]$/ {print $2, $3}' | sort >"$work/$n.globals"
    done
    unique=$(awk '$1 == "u"' "$work/0.globals")
    if [ -n "$unique" ]; then
      echo "format symbols ($tag): STB_GNU_UNIQUE symbols:"
      echo "$unique"
      status=1
    fi
    keyed=$(grep 'FormatString' "$work/0.globals")
    if [ -n "$keyed" ]; then
      echo "format symbols ($tag): global symbols keyed on a format string:"
      echo "$keyed"
      status=1
    fi
    if ! diff "$work/1.globals" "$work/0.globals" >"$work/diff"; then
      echo "format symbols ($tag): forty strings leave global symbols that"
      echo "four do not (< four only, > forty only):"
      cat "$work/diff"
      status=1
    fi
    if [ $status -eq 0 ]; then
      echo "format symbols ($tag): ok, $(wc -l <"$work/0.globals") global" \
        "symbols, as with four strings"
    fi
  done
done
exit $status
