#!/usr/bin/env bash
# Installs the built library into a temporary prefix, then builds and runs a
# consumer through find_package(velk) and through pkg-config, each in strict
# ISO mode (-std=c++20) and in GNU mode (-std=gnu++20, CMake's default, which
# predefines macros such as `unix`). The consumer includes every installed
# header and links only the installed libvelk.so.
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

# A panic raised by inline code of an installed header names that header
# relative to the include directory, through either way of finding the
# library.
expect_relative_location() {
  local exe=$1 report
  report=$(LD_LIBRARY_PATH="$prefix/lib" "$exe" 2>&1 >/dev/null) && {
    echo "install: $exe did not panic"
    exit 1
  }
  case $report in
    $'\n'"thread '"*"' ("*") panicked at core/src/time.h:"*) ;;
    *) echo "install: $exe reports its panic as: $report"; exit 1 ;;
  esac
}

# One header that includes every installed header.
gen=$prefix/generated
mkdir -p "$gen"
headers=$(cd "$prefix/include/velk" && find . -name '*.h' | sed 's|^\./||' | sort)
{
  echo "// Every header the installation holds."
  for h in $headers; do echo "#include \"$h\""; done
} >"$gen/installed_headers.h"
echo "install: $(wc -l <<<"$headers") headers installed"

for extensions in OFF ON; do
  cmake -S "$src/tests/checks/consumer" -B "$prefix/consumer-$extensions" -G Ninja \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_EXTENSIONS=$extensions -DVELK_CONSUMER_GENERATED="$gen" >/dev/null
  cmake --build "$prefix/consumer-$extensions" >/dev/null
  LD_LIBRARY_PATH="$prefix/lib" "$prefix/consumer-$extensions/consumer"
  expect_relative_location "$prefix/consumer-$extensions/panic_location"
done

# These builds also emit every inline function of the headers that is not a
# template (-fkeep-inline-functions), called or not, so each out-of-line
# function such code reaches must be exported.
flags=$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs velk)
for std in c++20 gnu++20; do
  # shellcheck disable=SC2086
  "$cxx" "$src/tests/checks/consumer/main.cpp" $flags -std=$std -I"$gen" \
    -fkeep-inline-functions -Wall -Wextra -Wl,-rpath,"$prefix/lib" \
    -o "$prefix/pc-consumer-$std"
  "$prefix/pc-consumer-$std"
done
# shellcheck disable=SC2086
"$cxx" "$src/tests/checks/consumer/panic_location.cpp" $flags \
  -Wl,-rpath,"$prefix/lib" -o "$prefix/pc-panic-location"
expect_relative_location "$prefix/pc-panic-location"
echo "install: ok"
