// `velk::parse<T>(text)`: the value of type T that `text` spells, or the
// error, for every integer type (decimal), the non-zero integers and the
// three float types.
//
//   Result<i32, core::num::ParseIntError> a = velk::parse<i32>("-17");
//   Result<f64, core::num::dec2flt::ParseFloatError> b =
//       velk::parse<f64>("2.5e-3");
//   auto c = velk::parse<core::num::NonZero<u8>>("0");  // Err, kind Zero
#pragma once

#include "core/src/fmt/num.h"
#include "core/src/num/dec2flt/dec2flt.h"
#include "core/src/num/from_ascii_radix.h"
#include "core/src/num/nonzero.h"
#include "core/src/str/str.h"

namespace velk {

namespace detail {
template <class T> struct IsNonZero : cxx::false_type {};
template <class T> struct IsNonZero<core::num::NonZero<T>> : cxx::true_type {};
} // namespace detail

template <class T>
requires(core::fmt::num::Integer<T> || cxx::is_same_v<T, f16> ||
         cxx::is_same_v<T, f32> || cxx::is_same_v<T, f64> ||
         detail::IsNonZero<T>::value) [[nodiscard]] auto parse(Str text) {
  if constexpr (core::fmt::num::Integer<T>)
    return core::num::from_str<T>(text);
  else if constexpr (detail::IsNonZero<T>::value)
    return T::from_str(text);
  else
    return core::num::dec2flt::from_str<T>(text);
}

} // namespace velk
