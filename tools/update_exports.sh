#!/usr/bin/env bash
# After an export was added or removed on purpose: compares the VELK_EXPORT
# declarations of a built tree (default: the native build) with the reviewed
# export list cmake/exports.list, the one place exports are listed, and
# prints what the list lacks (paste each line into its group there) and what
# it no longer needs (delete those lines). With --write, appends the missing
# names at the end of the list under a marker comment and deletes the ones
# no longer declared, for a reviewer to move into place. The version script
# is generated from the list at the next build; checks.objects fails until
# the list, the declarations and the built library agree.
# usage: update_exports.sh [--write] [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
write=0
if [ "${1:-}" = "--write" ]; then
  write=1
  shift
fi
build=${1:-build/native}
objs=$build/CMakeFiles
list=cmake/exports.list

# Objects of sources that no longer exist may linger in the build
# directory; only those of the current sources count.
declared=$(find "$objs"/velk_core.dir "$objs"/velk_alloc.dir "$objs"/velk_std.dir -name '*.o' |
  while read -r o; do
    rel=${o#"$objs"/velk_*.dir/}
    [ -e "${rel%.o}" ] && echo "$o"
  done |
  xargs readelf -sW 2>/dev/null |
  awk '$5 == "GLOBAL" && $6 == "DEFAULT" && $7 != "UND" && NF >= 8 {print $8}' |
  c++filt | sort -u)
listed=$(sed -e 's/#.*//' -e 's/[[:space:]]*$//' -e 's/^[[:space:]]*//' "$list" |
  grep -v '^$' | sort -u)
add=$(comm -13 <(printf '%s\n' "$listed") <(printf '%s\n' "$declared"))
drop=$(comm -23 <(printf '%s\n' "$listed") <(printf '%s\n' "$declared"))
if [ -n "$add" ]; then
  echo "declared VELK_EXPORT but missing from $list (so still hidden):"
  sed 's/^/    /' <<<"$add"
fi
if [ -n "$drop" ]; then
  echo "listed in $list but no longer declared VELK_EXPORT:"
  sed 's/^/    /' <<<"$drop"
fi
if [ -z "$add" ] && [ -z "$drop" ]; then
  echo "$list matches the declarations ($(wc -l <<<"$listed") names)"
fi
if [ $write -eq 1 ]; then
  if [ -n "$drop" ]; then
    grep -vxF -f <(printf '%s\n' "$drop") "$list" >"$list.tmp" || true
    mv "$list.tmp" "$list"
  fi
  if [ -n "$add" ]; then
    { echo; echo "# Added by tools/update_exports.sh: move each into its group."; printf '%s\n' "$add"; } >>"$list"
  fi
fi
