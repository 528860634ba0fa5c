#!/usr/bin/env bash
# Runs startup_bench with more rows, programs started through the runtime as
# an installed program finds the library: one linked with a run path that is
# the installed library directory alone, and one without a run path, found
# through the loader cache; beside them, the floor of that last row: the
# plain C program with startup_bench's empty library, found through the
# loader cache too. A run path makes the loader try its hardware-capability subdirectories for
# every library before the directory itself, in the build tree and in an
# installed directory alike; a library found through the loader cache is
# opened at once. All rows run in one interleaved run, so their ratios
# compare.
#
# The loader reads its cache from a fixed path, so the cache that lists the
# installed directory is bound over it in a mount namespace of this run's
# own (root, or a user namespace where the kernel allows one); the system's
# cache and its directories are left alone. Without a namespace the cache
# rows are left out. A benchmark helper only: no test depends on it.
# usage: installed_rows.sh BUILD_DIR [benchmark flags...]
#   e.g. taskset -c 3 bench/startup/installed_rows.sh build/native \
#          --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
shift
bench=$build/bench/startup_bench
if [ ! -x "$bench" ]; then
  echo "installed_rows: build $bench first" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Installed as a distribution would ship it: stripped of debug information.
cmake --install "$build" --prefix "$work/prefix" --strip >/dev/null
so=$(find "$work/prefix" -name 'libvelk.so.*' -type f | head -n 1)
libdir=$(dirname "$so")
"${CXX:-g++}" -O2 -std=c++20 -I"$work/prefix/include/velk" \
  -c "$src/bench/startup/runtime_main.cpp" -o "$work/runtime_main.o"
# Linked by the C driver, as a program that is not C++.
"${CC:-gcc}" "$work/runtime_main.o" -o "$work/runtime_main_runpath" \
  -L"$libdir" -lvelk -Wl,-rpath,"$libdir"
"${CC:-gcc}" "$work/runtime_main.o" -o "$work/runtime_main_cache" \
  -L"$libdir" -lvelk
# The empty library, stripped, in a directory of its own, and the plain
# program linked against it without a run path.
mkdir "$work/empty"
empty=libstartup_empty_library.so
strip --strip-debug -o "$work/empty/$empty" "$build/bench/$empty"
"${CC:-gcc}" "$src/bench/startup/plain_main.c" -o "$work/plain_main_empty_cache" \
  -Wl,--no-as-needed "$work/empty/$empty"

# The system's configuration with the installed directory first; -X leaves
# the symbolic links in every listed directory as they are.
{
  echo "$libdir"
  echo "$work/empty"
  cat /etc/ld.so.conf
} >"$work/ld.so.conf"
(cd /etc && ldconfig -X -C "$work/ld.so.cache" -f "$work/ld.so.conf")

rows=("InstalledRunPath=$work/runtime_main_runpath")
bind='mount --bind "$0" /etc/ld.so.cache && exec "$@"'
for ns in "unshare --mount" "unshare --mount --map-root-user"; do
  if $ns sh -c "$bind" "$work/ld.so.cache" true 2>/dev/null; then
    status=0
    $ns sh -c "$bind" "$work/ld.so.cache" "$bench" "$@" "${rows[@]}" \
      "InstalledLoaderCache=$work/runtime_main_cache" \
      "PlainCWithEmptyLibraryLoaderCache=$work/plain_main_empty_cache" ||
      status=$?
    exit $status
  fi
done
echo "installed_rows: no mount namespace here; the loader-cache rows are left out" >&2
status=0
"$bench" "$@" "${rows[@]}" || status=$?
exit $status
