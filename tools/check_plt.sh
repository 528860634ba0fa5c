#!/usr/bin/env bash
# Checks that calls inside the shared object bind to its own definitions: no
# PLT slot, and no GOT entry or data word resolved through the dynamic
# linker, targets a function the library defines, except the replaceable
# entry points of cmake/velk-replaceable.list, which must stay preemptible.
# Prints the number of PLT slots and of slots that target the library.
# usage: check_plt.sh SOURCE_DIR READELF SHARED_OBJECT OBJS...
set -euo pipefail
src=$1 readelf=$2 so=$3
shift 3

replaceable=$(sed 's/#.*//' "$src/cmake/velk-replaceable.list" |
  tr -d '{};' | tr -s ' \t' '\n' | grep -v '^$' | sort -u)

# Functions the shared object defines and exports.
defined=$("$readelf" --dyn-syms -W "$so" |
  awk '$4 == "FUNC" && $7 != "UND" {sub(/@.*/, "", $8); print $8}' | sort -u)

# Symbols of the dynamic relocations that bind a symbol, one line each as
# "<kind> <symbol>": kind plt for .rela.plt, got for the others.
relocs=$("$readelf" -rW "$so" | awk '
  /^Relocation section/ { plt = ($3 ~ /\.rela?\.plt/) ; next }
  NF >= 5 && $1 ~ /^[0-9a-f]+$/ && $3 ~ /^R_/ && $3 !~ /RELATIVE/ {
    name = $5; sub(/@.*/, "", name); print (plt ? "plt" : "got"), name
  }')

plt_total=$(awk '$1 == "plt"' <<<"$relocs" | wc -l)
self=$(join -1 2 -2 1 <(sort -k2 <<<"$relocs") <(printf '%s\n' "$defined") |
  awk '{print $2, $1}' | sort -u)
plt_self=$(awk '$1 == "plt"' <<<"$self" | grep -c . || true)
echo "plt: $plt_total PLT slots, $plt_self of them target the library"

fail=0
bad=$(awk '{print $2, $1}' <<<"$self" | sort -u |
  join -v 1 - <(printf '%s\n' "$replaceable") || true)
if [ -n "$bad" ]; then
  echo "plt: calls inside the library that go through the dynamic linker"
  echo "     (only cmake/velk-replaceable.list may):"
  c++filt <<<"$bad" | sed 's/^/    /'
  fail=1
fi
# Each replaceable entry point must be exported, or a program could not
# replace it.
missing=$(join -v 1 <(printf '%s\n' "$replaceable") <(printf '%s\n' "$defined") || true)
if [ -n "$missing" ]; then
  echo "plt: replaceable entry points the library does not export:"
  sed 's/^/    /' <<<"$missing"
  fail=1
fi
# Each replaceable entry point the library's objects refer to must be
# reached through the dynamic linker, or a program's definition would not
# serve the library's own calls.
referenced=$("$readelf" -rW "$@" | awk 'NF >= 5 && $3 ~ /^R_/ {print $5}' | sort -u |
  join - <(printf '%s\n' "$replaceable") || true)
bound=$(awk '{print $2}' <<<"$relocs" | sort -u)
local_only=$(join -v 1 <(printf '%s\n' "$referenced") <(printf '%s\n' "$bound") || true)
if [ -n "$local_only" ]; then
  echo "plt: replaceable entry points the library calls without the dynamic linker:"
  sed 's/^/    /' <<<"$local_only"
  fail=1
fi
[ $fail -eq 0 ] && echo "plt: ok"
exit $fail
