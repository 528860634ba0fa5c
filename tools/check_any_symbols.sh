#!/usr/bin/env bash
# What boxing values of a type leaves in a program's object: compiles
# tests/checks/any_symbols/boxes.cpp as a program would (default visibility,
# no library flags) at -O0 and -O2, in strict and GNU mode, and checks that
# it holds no STB_GNU_UNIQUE symbol and no global or weak data symbol keyed
# on a boxed type: no table or identity per type that the dynamic linker
# would unify, which would keep a plug-in from unloading. (Functions of the
# type's own templates, such as Box<T>'s, are weak at -O0 as any inline
# function is; they do not pin an object.)
# usage: check_any_symbols.sh SOURCE_DIR CXX NM
set -uo pipefail
root=$1 cxx=$2 nm=$3
src=$root/tests/checks/any_symbols/boxes.cpp
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for std in c++20 gnu++20; do
  for opt in -O0 -O2; do
    tag="-std=$std $opt"
    if ! "$cxx" -std=$std $opt -fPIC -I"$root" -DVELK_TEST_MANY_TYPES=1 \
        -c "$src" -o "$work/boxes.o" 2>"$work/err"; then
      echo "any symbols ($tag): does not compile:"
      cat "$work/err"
      exit 1
    fi
    "$nm" -C --defined-only "$work/boxes.o" >"$work/all"
    unique=$(awk '$2 == "u"' "$work/all")
    if [ -n "$unique" ]; then
      echo "any symbols ($tag): STB_GNU_UNIQUE symbols:"
      echo "$unique"
      status=1
    fi
    # Global or weak data: D B R (initialised, zeroed, read-only), V v (weak
    # objects).
    keyed=$(awk '$2 ~ /^[DBRVv]$/' "$work/all" | grep 'plugin::')
    if [ -n "$keyed" ]; then
      echo "any symbols ($tag): global or weak data keyed on a boxed type:"
      echo "$keyed"
      status=1
    fi
    local_tables=$(awk '$2 ~ /^[dr]$/' "$work/all" | grep -c 'plugin::')
    if [ $status -eq 0 ]; then
      echo "any symbols ($tag): ok, $local_tables per-type data symbols," \
        "all local"
    fi
  done
done
exit $status
