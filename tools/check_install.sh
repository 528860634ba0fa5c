#!/usr/bin/env bash
# Installs the built library into a temporary prefix, then builds and runs a
# consumer through find_package(velk) and through pkg-config.
# usage: check_install.sh SOURCE_DIR BUILD_DIR CXX
set -euo pipefail
src=$1 build=$2 cxx=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

# The installed configuration header carries the build's checked tier.
want=$(sed -n 's/^VELK_HARDENED:BOOL=//p' "$build/CMakeCache.txt")
case $want in ON | on | 1 | TRUE | true | YES | yes) want=1 ;; *) want=0 ;; esac
if ! grep -qx "#define VELK_COPT_HARDENED $want" \
  "$prefix/include/velk/core/src/macros/config.h"; then
  echo "install: core/src/macros/config.h does not define VELK_COPT_HARDENED $want"
  exit 1
fi

cmake -S "$src/tests/checks/consumer" -B "$prefix/consumer-build" -G Ninja \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$prefix/consumer-build" >/dev/null
LD_LIBRARY_PATH="$prefix/lib" "$prefix/consumer-build/consumer"

flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs velk)
# shellcheck disable=SC2086
"$cxx" "$src/tests/checks/consumer/main.cpp" $flags -Wl,-rpath,"$prefix/lib" -o "$prefix/pc-consumer"
"$prefix/pc-consumer"
echo "install: ok"
