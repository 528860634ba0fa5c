#!/usr/bin/env bash
# What including the formatting and printing headers costs a program, against
# {fmt}: velk/format.h preprocesses to no more lines than <fmt/core.h>; a
# hello-world that prints one formatted line through velk/print.h compiles no
# slower than the same through fmt::print (the fastest of several runs of
# each, interleaved, with a margin for noise); and no header of the C library
# or of libstdc++ beyond the freestanding few reaches either header.
# Exits 77 (skipped) when the {fmt} headers are not installed.
# usage: check_header_cost.sh SOURCE_DIR CXX
set -uo pipefail
src=$1
cxx=$2
runs=${VELK_HEADER_COST_RUNS:-5}
# The velk hello-world may take this much longer than {fmt}'s, in percent.
margin_percent=10

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

if ! echo '#include <fmt/core.h>' |
    "$cxx" -std=c++20 -fsyntax-only -x c++ - 2>/dev/null; then
  echo "header_cost: SKIPPED: the {fmt} headers are not installed" \
    "(Debian libfmt-dev, scripts/setup.sh installs it)"
  exit 77
fi

# --- preprocessed size ------------------------------------------------------
lines() { "$cxx" -std=c++20 -E -x c++ -I"$src" - <<<"#include $1" | wc -l; }
velk_lines=$(lines '"velk/format.h"')
print_lines=$(lines '"velk/print.h"')
fmt_lines=$(lines '<fmt/core.h>')
echo "header_cost: preprocessed lines: velk/format.h $velk_lines," \
  "velk/print.h $print_lines, <fmt/core.h> $fmt_lines"
if [ "$velk_lines" -gt "$fmt_lines" ]; then
  echo "header_cost: velk/format.h preprocesses to more lines than <fmt/core.h>"
  fail=1
fi

# --- what reaches the headers -----------------------------------------------
# Only the freestanding C++ headers of the allowlist (with libstdc++'s
# internal bits/, ext/ and debug/ pieces they are made of) and the C headers
# they stand on (stdint.h, stddef.h, limits.h with glibc's configuration).
freestanding='^((bits|ext|debug|pstl|gnu)/.*|sys/cdefs\.h|(features|features-time64|stdc-predef|stdint|stddef|limits|syslimits|stdarg)\.h|cstddef|cstdint|climits|type_traits|utility|new|bit|limits|concepts|compare|initializer_list|source_location|version)$'
for header in velk/format.h velk/print.h; do
  "$cxx" -std=c++20 -fsyntax-only -H -x c++ -I"$src" - \
    <<<"#include \"$header\"" 2>"$tmp/includes" >/dev/null
  while IFS= read -r path; do
    case $path in "$src"/* | [!/]*) continue ;; esac
    rel=$(sed -E -e 's#^/usr/include/c\+\+/[0-9]+/##' \
      -e 's#^/usr/include/[^/]+/c\+\+/[0-9]+/##' \
      -e 's#^/usr/lib/gcc[^/]*/[^/]+/[0-9]+/include/##' \
      -e 's#^/usr/include/(x86_64|aarch64)-linux-gnu/##' \
      -e 's#^/usr/include/##' <<<"$path")
    if ! grep -qE "$freestanding" <<<"$rel"; then
      echo "header_cost: $header reaches $path"
      fail=1
    fi
  done < <(sed -nE 's/^\.+ //p' "$tmp/includes" | sort -u)
done

# --- compile time of a hello-world ------------------------------------------
cat >"$tmp/velk_hello.cpp" <<'EOF'
#include "velk/print.h"
int main() { velk::println<"hello, {}: {} + {} = {}">("world", 1, 2, 3); }
EOF
cat >"$tmp/fmt_hello.cpp" <<'EOF'
#include <fmt/core.h>
int main() { fmt::print("hello, {}: {} + {} = {}\n", "world", 1, 2, 3); }
EOF

# Milliseconds one compilation of $1 takes.
compile_ms() {
  local start end
  start=$(date +%s%N)
  if ! "$cxx" -std=c++20 -O2 -I"$src" -c "$1" -o "$tmp/out.o"; then
    echo "header_cost: $1 does not compile" >&2
    exit 1
  fi
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

velk_best=
fmt_best=
for _ in $(seq "$runs"); do
  v=$(compile_ms "$tmp/velk_hello.cpp") || exit 1
  f=$(compile_ms "$tmp/fmt_hello.cpp") || exit 1
  [ -z "$velk_best" ] || [ "$v" -lt "$velk_best" ] && velk_best=$v
  [ -z "$fmt_best" ] || [ "$f" -lt "$fmt_best" ] && fmt_best=$f
done
echo "header_cost: hello-world at -O2, fastest of $runs: velk::println" \
  "${velk_best} ms, fmt::print ${fmt_best} ms"
if [ $((velk_best * 100)) -gt $((fmt_best * (100 + margin_percent))) ]; then
  echo "header_cost: the velk hello-world compiles more than" \
    "${margin_percent}% slower than the {fmt} one"
  fail=1
fi

[ $fail -eq 0 ] && echo "header_cost: ok"
exit $fail
