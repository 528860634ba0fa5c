#!/usr/bin/env bash
# Checks the built objects and the shared object:
#   - no object needs dynamic initialisation (no _GLOBAL__sub_I_ symbols);
#   - the shared object imports nothing from libstdc++ (its own frames use
#     the library's personality routine);
#   - the functions and objects declared VELK_EXPORT are exactly those the
#     version script cmake/velk.map lists (an export missing from the list
#     would be hidden silently, a listed name that is not declared
#     VELK_EXPORT would stay hidden);
#   - the exported symbols are exactly those listed in tools/exports.txt.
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
# The names the version script lists: quoted C++ names and bare C names.
listed=$(sed 's/#.*//' "$src/cmake/velk.map" | awk '
  /^[ \t]*"/ { s = $0; sub(/^[ \t]*"/, "", s); sub(/";[ \t]*$/, "", s); print s; next }
  /^[ \t]*[A-Za-z_][A-Za-z0-9_]*;[ \t]*$/ { s = $1; sub(/;$/, "", s); print s }' | sort -u)
if ! diff -u <(printf '%s\n' "$listed") <(printf '%s\n' "$declared") >/tmp/velk-map-$$.diff; then
  echo "objects: cmake/velk.map (-) and the VELK_EXPORT declarations (+) differ:"
  grep '^[-+][^-+]' /tmp/velk-map-$$.diff | sed 's/^/    /'
  fail=1
fi
rm -f /tmp/velk-map-$$.diff

exports=$("$nm" -D --defined-only "$so" | awk '$2 ~ /^[TDBRVWiu]$/ {print $3}' |
  sed 's/@.*//' | grep -vxE '_init|_fini|_edata|_end|__bss_start' | sort -u)
if ! diff -u "$src/tools/exports.txt" <(printf '%s\n' "$exports") >/tmp/velk-exports-$$.diff; then
  echo "objects: exported symbols differ from tools/exports.txt (run tools/update_exports.sh if intended):"
  cat /tmp/velk-exports-$$.diff
  fail=1
fi
rm -f /tmp/velk-exports-$$.diff

[ $fail -eq 0 ] && echo "objects: ok"
exit $fail
