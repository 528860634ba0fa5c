// The build configuration that inline code of the public headers depends on.
// Every macro here is always defined, to 0 or 1, so it is tested with `#if`.
//
// VELK_COPT_HARDENED: the checked tier. When 1, the unchecked operations
// (an Option's or Result's dereference, `value_ref`, `take_value`,
// unchecked indexing, `set_len` and their kin) check their preconditions and
// panic without unwinding when one does not hold; when 0 they trust the
// caller.
//
// The library's build sets it from the configure option VELK_HARDENED for
// itself and everything built beside it; the installed copy of this header
// carries that build's value as its default, so a program compiled against an
// installed library sees the same tier with any build system. The checks are
// all inline, so a translation unit may choose its own tier by defining the
// macro before its first include (every translation unit of one program
// should agree, as for any macro that changes inline code).
#pragma once

#if !defined(VELK_COPT_HARDENED)
#define VELK_COPT_HARDENED 0
#endif
#if VELK_COPT_HARDENED != 0 && VELK_COPT_HARDENED != 1
#error "VELK_COPT_HARDENED must be 0 or 1"
#endif
