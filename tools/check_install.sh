#!/usr/bin/env bash
# Installs the built library into a temporary prefix and checks the package
# as a program outside the tree meets it:
# - every include of an installed header resolves inside the installation;
# - every function and object libvelk.so exports is declared by an installed
#   header, except the entry points only compiled Velk code calls;
# - the demo and three probes (formatted printing; threads spawned and
#   joined; standard input's lines read and sorted) build against the
#   installed package alone, through find_package(velk) and through
#   pkg-config, each in ISO mode (-std=c++20) and in GNU mode
#   (-std=gnu++20, CMake's default, which predefines macros such as
#   `unix`), and print what they should;
# - a consumer that includes every installed header and emits all their
#   inline functions links against the installed libvelk.so alone;
# - the build tree's own package config builds and runs the probes too.
# usage: check_install.sh SOURCE_DIR BUILD_DIR CXX [NM]
set -euo pipefail
src=$(cd "$1" && pwd) build=$(cd "$2" && pwd) cxx=$3 nm=${4:-nm}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "install: $*"
  exit 1
}
quiet() { # runs a command, showing its output only when it fails
  "$@" >"$prefix/log" 2>&1 || {
    cat "$prefix/log"
    fail "failed: $*"
  }
}

quiet cmake --install "$build" --prefix "$prefix"
inc=$prefix/include/velk
lib=$prefix/lib

# The installed configuration header carries the build's checked tier.
want=$(sed -n 's/^VELK_HARDENED:BOOL=//p' "$build/CMakeCache.txt")
case $want in ON | on | 1 | TRUE | true | YES | yes) want=1 ;; *) want=0 ;; esac
if ! grep -qx "#define VELK_COPT_HARDENED $want" "$inc/core/src/macros/config.h"; then
  fail "core/src/macros/config.h does not define VELK_COPT_HARDENED $want"
fi

headers=$(cd "$inc" && find . -name '*.h' | sed 's|^\./||' | sort)
echo "install: $(wc -l <<<"$headers") headers installed," \
  "$(grep -c '^std/src/sys/' <<<"$headers") of them from std/src/sys/"

# Every header an installed header includes is installed.
unresolved=0
for h in $headers; do
  for included in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$inc/$h"); do
    if [ ! -f "$inc/$included" ]; then
      echo "install: $h includes $included, which is not installed"
      unresolved=1
    fi
  done
done
[ $unresolved -eq 0 ] || exit 1

# Every exported symbol is declared in an installed header: its name and the
# class or namespace that holds it occur together in one of them. The entry
# points of the panic runtime are called by compiled Velk code, which
# declares them itself; no C++ program calls them.
COMPILED_CODE_ENTRY_POINTS=" __velk_abort __velk_drop_panic __velk_foreign_exception "
COMPILED_CODE_ENTRY_POINTS+=" __velk_panic_cleanup __velk_start_panic velk_panic "
undeclared=0
while read -r holder name; do
  if [ "$holder" = - ]; then
    case $COMPILED_CODE_ENTRY_POINTS in *" $name "*) continue ;; esac
    grep -rqw -- "$name" "$inc" && continue
  else
    grep -rlw -- "$name" "$inc" | xargs -r grep -qlw -- "$holder" && continue
  fi
  echo "install: the exported $([ "$holder" = - ] || echo "$holder::")$name is declared in no installed header"
  undeclared=1
done < <("$nm" -D --defined-only -C "$lib/libvelk.so" |
  awk -f "$src/tools/exported_names.awk" | sort -u)
[ $undeclared -eq 0 ] || exit 1

# What the probes print. The demo's own output varies (timings), so it is
# checked for its fixed lines only.
SORT_INPUT=$'pear\nfig\n\nApple\napple\n  banana\nfig'
expect_output() { # name, command..., with EXPECTED and EXPECTED_ERR set
  local name=$1 out err status=0
  shift
  out=$("$@" 2>"$prefix/stderr") || status=$?
  err=$(<"$prefix/stderr")
  [ $status -eq 0 ] || fail "$name exited with $status: $err"
  [ "$out" = "$EXPECTED" ] || fail "$name printed:"$'\n'"$out"$'\n'"instead of:"$'\n'"$EXPECTED"
  [ "$err" = "$EXPECTED_ERR" ] || fail "$name wrote to standard error: $err"
}
run_programs() { # directory, label
  local dir=$1 label=$2 out
  EXPECTED=$'1 + 2 = 3\n[    ab] [-12   ] [  c   ] [003.14]\n0xff 0o10 0b101 1.5e3'
  EXPECTED+=$'\n"tab\\there" \'\\\'\' 1.5s\n7-05 (4 bytes)'
  EXPECTED_ERR="to standard error"
  expect_output "$label probe_print" "$dir/probe_print"
  EXPECTED=$'thread 0: 500500\nthread 1: 2001000\nthread 2: 4501500\nthread 3: 8002000'
  EXPECTED+=$'\nthread 4: 12502500\nthread 5: 18003000\nthread 6: 24503500'
  EXPECTED+=$'\nthread 7: 32004000\ntotal: 102018000\nnamed: worker'
  EXPECTED+=$'\nscoped: 5050 20100 after 2 threads'
  EXPECTED_ERR=""
  expect_output "$label probe_threads" "$dir/probe_threads"
  EXPECTED=$'\n  banana\nApple\napple\nfig\nfig\npear'
  EXPECTED_ERR="7 lines"
  expect_output "$label probe_sort_lines" "$dir/probe_sort_lines" <<<"$SORT_INPUT"
  out=$("$dir/demo" 2>/dev/null) || fail "$label demo failed"
  for line in "hello from the Velk runtime" "4 threads counted to    40000" \
    "thread 'doomed' panicked: the worker gives up" \
    "caught a panic: the demo panics on purpose"; do
    grep -qxF "$line" <<<"$out" || fail "$label demo did not print '$line'"
  done
}

# A panic raised by inline code of an installed header names that header
# relative to the include directory, through either way of finding the
# library.
expect_relative_location() {
  local exe=$1 report
  report=$(LD_LIBRARY_PATH="$lib" "$exe" 2>&1 >/dev/null) && fail "$exe did not panic"
  case $report in
    $'\n'"thread '"*"' ("*") panicked at core/src/time.h:"*) ;;
    *) fail "$exe reports its panic as: $report" ;;
  esac
}

# One header that includes every installed header of this architecture.
arch=$(sed -n 's/^CMAKE_SYSTEM_PROCESSOR:[A-Z]*=//p' "$build/CMakeCache.txt")
arch=${arch:-$(uname -m)}
gen=$prefix/generated
mkdir -p "$gen"
{
  echo "// Every header the installation holds."
  for h in $headers; do
    case $h in */aarch64/* | */x86_64/*) case $h in */"$arch"/*) ;; *) continue ;; esac ;; esac
    echo "#include \"$h\""
  done
} >"$gen/installed_headers.h"

consumer=$src/tests/checks/consumer
for extensions in OFF ON; do
  dir=$prefix/consumer-$extensions
  quiet cmake -S "$consumer" -B "$dir" -G Ninja \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_EXTENSIONS=$extensions -DVELK_CONSUMER_GENERATED="$gen" \
    -DVELK_CONSUMER_DEMO="$src/examples/demo.cpp"
  quiet cmake --build "$dir"
  LD_LIBRARY_PATH="$lib" "$dir/consumer"
  expect_relative_location "$dir/panic_location"
  LD_LIBRARY_PATH="$lib" run_programs "$dir" "find_package (extensions $extensions):"
done

# These builds also emit every inline function of the headers that is not a
# template (-fkeep-inline-functions), called or not, so each out-of-line
# function such code reaches must be exported.
flags=$(PKG_CONFIG_PATH="$lib/pkgconfig" pkg-config --cflags --libs velk)
for std in c++20 gnu++20; do
  dir=$prefix/pc-$std
  mkdir -p "$dir"
  # shellcheck disable=SC2086
  "$cxx" "$consumer/main.cpp" $flags -std=$std -I"$gen" \
    -fkeep-inline-functions -Wall -Wextra -Wl,-rpath,"$lib" -o "$dir/consumer"
  "$dir/consumer"
  for probe in probe_print probe_threads probe_sort_lines demo; do
    source=$consumer/$probe.cpp
    [ $probe = demo ] && source=$src/examples/demo.cpp
    # shellcheck disable=SC2086
    "$cxx" "$source" $flags -std=$std -Wall -Wextra -Werror \
      -Wl,-rpath,"$lib" -o "$dir/$probe"
  done
  run_programs "$dir" "pkg-config (-std=$std):"
done
# shellcheck disable=SC2086
"$cxx" "$consumer/panic_location.cpp" $flags \
  -Wl,-rpath,"$lib" -o "$prefix/pc-panic-location"
expect_relative_location "$prefix/pc-panic-location"

# The build tree's package config: the same programs, from the sources.
dir=$prefix/build-tree
quiet cmake -S "$consumer" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
  -Dvelk_DIR="$build" -DVELK_CONSUMER_DEMO="$src/examples/demo.cpp"
quiet cmake --build "$dir"
LD_LIBRARY_PATH="$build" run_programs "$dir" "build tree:"
echo "install: ok"
