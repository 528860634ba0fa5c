#!/usr/bin/env bash
# Rewrites tools/exports.txt from a built shared object (default: the native
# build), after an export was added or removed on purpose. An export is a
# VELK_EXPORT declaration plus its line in cmake/velk.map; this prints the
# lines the version script lacks or no longer needs (paste them into the
# right group there, then build and run this again).
set -euo pipefail
cd "$(dirname "$0")/.."
so=${1:-build/native/libvelk.so}
objs=$(dirname "$so")/CMakeFiles
nm -D --defined-only "$so" | awk '$2 ~ /^[TDBRVWiu]$/ {print $3}' |
  sed 's/@.*//' | grep -vxE '_init|_fini|_edata|_end|__bss_start' | sort -u >tools/exports.txt
wc -l tools/exports.txt

declared=$(find "$objs"/velk_core.dir "$objs"/velk_alloc.dir "$objs"/velk_std.dir -name '*.o' |
  xargs readelf -sW 2>/dev/null |
  awk '$5 == "GLOBAL" && $6 == "DEFAULT" && $7 != "UND" && NF >= 8 {print $8}' |
  c++filt | sort -u)
listed=$(sed 's/#.*//' cmake/velk.map | awk '
  /^[ \t]*"/ { s = $0; sub(/^[ \t]*"/, "", s); sub(/";[ \t]*$/, "", s); print s; next }
  /^[ \t]*[A-Za-z_][A-Za-z0-9_]*;[ \t]*$/ { s = $1; sub(/;$/, "", s); print s }' | sort -u)
add=$(comm -13 <(printf '%s\n' "$listed") <(printf '%s\n' "$declared"))
drop=$(comm -23 <(printf '%s\n' "$listed") <(printf '%s\n' "$declared"))
if [ -n "$add" ]; then
  echo "declared VELK_EXPORT but missing from cmake/velk.map (so still hidden):"
  sed 's/.*/      "&";/' <<<"$add"
fi
if [ -n "$drop" ]; then
  echo "listed in cmake/velk.map but no longer declared VELK_EXPORT:"
  sed 's/^/    /' <<<"$drop"
fi
