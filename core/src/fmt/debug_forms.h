// Debug of the core generic types, all through the builders: optional
// values, results, element views and arrays, pairs, non-zero integers,
// atomics, type identifiers and type-erased values.
//
//   velk::write<"{:?}">(out, Some(5));                 // Some(5)
//   velk::write<"{:?}">(out, Slice<const int>(xs));    // [1, 2, 3]
//   velk::write<"{:?}">(out, cxx::pair<int, Str>{1, "a"});  // (1, "a")
#pragma once

#include "core/src/any.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/cxx/utility.h"
#include "core/src/fmt/builders.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/num.h"
#include "core/src/fmt/text.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/num/nonzero.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "core/src/sync/atomic.h"

namespace velk::core::fmt {

// "None", or the tuple "Some" around the value.
template <class T> struct Debug<option::Option<T>> {
  static Result fmt(const option::Option<T> &o, Formatter &f) {
    if (o.is_none())
      return f.write_str("None");
    return f.debug_tuple_field1_finish("Some", *o);
  }
};

// The tuple "Ok" or "Err" around the value or the error.
template <class T, class E> struct Debug<result::Result<T, E>> {
  static Result fmt(const result::Result<T, E> &r, Formatter &f) {
    if (r.is_ok())
      return f.debug_tuple_field1_finish("Ok", r.value_ref());
    return f.debug_tuple_field1_finish("Err", r.error_ref());
  }
};

// A list with one entry per element.
template <class T> struct Debug<slice::Slice<T>> {
  static Result fmt(const slice::Slice<T> &s, Formatter &f) {
    return f.debug_list().entries(s).finish();
  }
};
// (A char array is text, not a list: formatting arguments and builder
// values render it as a string view.)
template <class T, usize N>
requires(!cxx::is_same_v<cxx::remove_cv_t<T>, char>) struct Debug<T[N]> {
  static Result fmt(const T (&a)[N], Formatter &f) {
    return f.debug_list().entries(a).finish();
  }
};

// An unnamed tuple of the two elements.
template <class A, class B> struct Debug<cxx::pair<A, B>> {
  static Result fmt(const cxx::pair<A, B> &p, Formatter &f) {
    return f.debug_tuple_field2_finish("", p.first, p.second);
  }
};

// The integer's own form.
template <class T> struct Debug<core::num::NonZero<T>> {
  static Result fmt(const core::num::NonZero<T> &n, Formatter &f) {
    return Debug<T>::fmt(n.get(), f);
  }
};

// The value's form, read once.
template <class T>
requires(num::Integer<T> || cxx::is_same_v<T, bool>) struct Debug<Atomic<T>> {
  static Result fmt(const Atomic<T> &a, Formatter &f) {
    T v = a.load(atomic::Relaxed);
    return Debug<T>::fmt(v, f);
  }
};

// "TypeId(0x...)": the 128-bit identity, zero-padded hexadecimal.
template <> struct Debug<any::TypeId> {
  VELK_EXPORT static Result fmt(const any::TypeId &id, Formatter &f);
};

// "Any { .. }": the value itself is not known here.
template <> struct Debug<any::AnyRef> {
  static Result fmt(const any::AnyRef &, Formatter &f) {
    return f.debug_struct("Any").finish_non_exhaustive();
  }
};

} // namespace velk::core::fmt
