#!/usr/bin/env bash
# Rewrites tools/exports.txt from a built shared object (default: the native
# build), after an export was added or removed on purpose.
set -euo pipefail
cd "$(dirname "$0")/.."
so=${1:-build/native/libvelk.so}
nm -D --defined-only "$so" | awk '$2 ~ /^[TDBRVWiu]$/ {print $3}' |
  sed 's/@.*//' | grep -vxE '_init|_fini|_edata|_end|__bss_start' | sort -u >tools/exports.txt
wc -l tools/exports.txt
