#!/usr/bin/env bash
# Checks the built objects and the shared object:
#   - no object needs dynamic initialisation (no _GLOBAL__sub_I_ symbols);
#   - the shared object imports nothing from libstdc++ (its own frames use
#     the library's personality routine);
#   - the functions and objects declared VELK_EXPORT are exactly those the
#     reviewed export list cmake/exports.list names (an export missing from
#     the list would be hidden silently, a listed name that is not declared
#     VELK_EXPORT would stay hidden);
#   - the dynamic symbols the shared object defines are exactly those of the
#     list as well (what the version script generated from it let through).
# usage: check_objects.sh SOURCE_DIR NM READELF SHARED_OBJECT OBJS...
set -uo pipefail
src=$1 nm=$2 readelf=$3 so=$4
shift 4
fail=0

dyninit=$("$nm" "$@" 2>/dev/null | grep -E '_GLOBAL__sub_I_|__cxa_guard_acquire' | sort -u)
if [ -n "$dyninit" ]; then
  echo "objects: dynamic initialisation found:"
  "$nm" -A "$@" 2>/dev/null | grep -E '_GLOBAL__sub_I_|__cxa_guard_acquire' | sed 's/^/    /'
  fail=1
fi

cxx_imports=$("$nm" -D --undefined-only "$so" | awk '{print $NF}' |
  grep -E '@(GLIBCXX|CXXABI)_|^__gxx_personality_v0$' | sed 's/@.*//' |
  sort -u)
if [ -n "$cxx_imports" ]; then
  echo "objects: libstdc++ imports:"
  sed 's/^/    /' <<<"$cxx_imports"
  fail=1
fi

# Global definitions of default visibility in the objects, demangled; weak
# ones are inline or template code of some header and never part of the
# interface.
declared=$("$readelf" -sW "$@" 2>/dev/null |
  awk '$5 == "GLOBAL" && $6 == "DEFAULT" && $7 != "UND" && NF >= 8 {print $8}' |
  c++filt | sort -u)
# The names the export list holds, one a line after its comments.
listed=$(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e 's/^[[:space:]]*//' \
  "$src/cmake/exports.list" | grep -v '^$' | sort -u)
if ! diff -u <(printf '%s\n' "$listed") <(printf '%s\n' "$declared") >/tmp/velk-map-$$.diff; then
  echo "objects: cmake/exports.list (-) and the VELK_EXPORT declarations (+) differ:"
  grep '^[-+][^-+]' /tmp/velk-map-$$.diff | sed 's/^/    /'
  fail=1
fi
rm -f /tmp/velk-map-$$.diff

exports=$("$nm" -D --defined-only "$so" | awk '$2 ~ /^[TDBRVWiu]$/ {print $3}' |
  sed 's/@.*//' | grep -vxE '_init|_fini|_edata|_end|__bss_start' | c++filt |
  sort -u)
if ! diff -u <(printf '%s\n' "$listed") <(printf '%s\n' "$exports") >/tmp/velk-exports-$$.diff; then
  echo "objects: cmake/exports.list (-) and the symbols the shared object exports (+) differ:"
  grep '^[-+][^-+]' /tmp/velk-exports-$$.diff | sed 's/^/    /'
  fail=1
fi
rm -f /tmp/velk-exports-$$.diff

[ $fail -eq 0 ] && echo "objects: ok"
exit $fail
