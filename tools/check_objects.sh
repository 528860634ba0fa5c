#!/usr/bin/env bash
# Checks the built objects and the shared object:
#   - no object needs dynamic initialisation (no _GLOBAL__sub_I_ symbols);
#   - the shared object imports nothing from libstdc++ beyond the
#     personality routine;
#   - the exported symbols are exactly those listed in tools/exports.txt.
# usage: check_objects.sh SOURCE_DIR NM SHARED_OBJECT OBJS...
set -uo pipefail
src=$1 nm=$2 so=$3
shift 3
fail=0

dyninit=$("$nm" "$@" 2>/dev/null | grep -E '_GLOBAL__sub_I_|__cxa_guard_acquire' | sort -u)
if [ -n "$dyninit" ]; then
  echo "objects: dynamic initialisation found:"
  "$nm" -A "$@" 2>/dev/null | grep -E '_GLOBAL__sub_I_|__cxa_guard_acquire' | sed 's/^/    /'
  fail=1
fi

# Allowed libstdc++ imports, with the reason each is needed.
#   __gxx_personality_v0: frames with destructors unwind through it.
cxx_imports=$("$nm" -D --undefined-only "$so" | awk '{print $NF}' |
  grep -E '@(GLIBCXX|CXXABI)_' | sed 's/@.*//' |
  grep -vxE '__gxx_personality_v0' | sort -u)
if [ -n "$cxx_imports" ]; then
  echo "objects: libstdc++ imports beyond the personality routine:"
  sed 's/^/    /' <<<"$cxx_imports"
  fail=1
fi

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
