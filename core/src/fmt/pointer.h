// Formatting of addresses: `{:p}` and the `Debug` form of every pointer.
#pragma once

#include "core/src/cxx/bit.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"

namespace velk::core::fmt {

// Formats `address` as "0x" and its lower-case hexadecimal digits (at least
// one), padded as an integer; in alternate form zero-padded to 18 characters
// unless a width is given. The formatter's options are unchanged afterwards,
// also after an error.
VELK_EXPORT Result pointer_fmt_inner(usize address, Formatter &f);

template <class T> struct Pointer<T *> {
  static Result fmt(T *const &p, Formatter &f) {
    return pointer_fmt_inner(cxx::bit_cast<usize>(p), f);
  }
};
template <class T> struct Debug<T *> {
  static Result fmt(T *const &p, Formatter &f) {
    return pointer_fmt_inner(cxx::bit_cast<usize>(p), f);
  }
};

} // namespace velk::core::fmt
