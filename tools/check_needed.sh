#!/usr/bin/env bash
# Lists what the shared object needs from the system, its NEEDED entries and
# the symbol versions it imports from each of them, and fails unless the
# libraries are exactly those listed below and every version is one the
# allowlist names. The library needs only the C library: a program that is
# not C++ must not load the C++ library, which brings libm along and costs
# every start of such a program more than the rest of its start-up together,
# and a program that never unwinds must not load the GCC unwinder either,
# whose load (with its processor probe) costs a start some 15 to 20%. The
# unwinder is opened with dlopen on the first unwind
# (std/src/sys/unwind/posix/gcc.h); dlopen and dlsym are in the C library
# itself since glibc 2.34, so there is no libdl entry.
# usage: check_needed.sh READELF SHARED_OBJECT
set -uo pipefail
readelf=$1 so=$2

# The libraries the shared object needs, exactly, one per line: the C
# library alone. The dynamic loader is not among them: the library's
# thread-locals use the initial-exec model, so nothing calls __tls_get_addr.
# A library missing from the list fails as much as one added to it: the
# start-up figures of bench/README.md assume this one.
expected_libs='libc.so.6'
# Allowed symbol versions, as "<library> <version>" regular expressions.
allowed_versions='^libc\.so\.6 GLIBC_[0-9.]+$'

needed=$("$readelf" -dW "$so" |
  sed -n 's/.*(NEEDED).*Shared library: \[\(.*\)\]/\1/p')
# "Version needs" records: a "File:" line per library, then its "Name:" lines.
versions=$("$readelf" -VW "$so" | awk '
  /^Version needs section/ { in_needs = 1; next }
  /^Version (definition|symbols) section/ { in_needs = 0 }
  in_needs && /File:/ { for (i = 1; i < NF; i++) if ($i == "File:") file = $(i + 1) }
  in_needs && /Name:/ { for (i = 1; i < NF; i++) if ($i == "Name:") print file, $(i + 1) }' |
  sort -u)

echo "needed: libraries:"
sed 's/^/    /' <<<"$needed"
echo "needed: symbol versions:"
sed 's/^/    /' <<<"$versions"

fail=0
if [ -z "$needed" ]; then
  echo "needed: no NEEDED entries found in $so"
  fail=1
fi
extra_libs=$(comm -13 <(sort <<<"$expected_libs") <(sort -u <<<"$needed"))
missing_libs=$(comm -23 <(sort <<<"$expected_libs") <(sort -u <<<"$needed"))
if [ -n "$extra_libs" ]; then
  echo "needed: libraries beyond the expected ones:"
  sed 's/^/    /' <<<"$extra_libs"
  fail=1
fi
if [ -n "$missing_libs" ]; then
  echo "needed: expected libraries not needed:"
  sed 's/^/    /' <<<"$missing_libs"
  fail=1
fi
bad_versions=$(grep -vE "$allowed_versions" <<<"$versions" || true)
if [ -n "$bad_versions" ]; then
  echo "needed: symbol versions outside the allowlist:"
  sed 's/^/    /' <<<"$bad_versions"
  fail=1
fi
# The C++ library by name, whatever the allowlists say: both its NEEDED entry
# and its GLIBCXX/CXXABI versions.
if grep -qE '^libstdc\+\+|(GLIBCXX|CXXABI)_' <<<"$needed"$'\n'"$versions"; then
  echo "needed: the shared object depends on the C++ library"
  fail=1
fi

[ $fail -eq 0 ] && echo "needed: ok"
exit $fail
