// How a type takes part in formatting: by specialising the trait templates
// below, each with one static function
//
//   static core::fmt::Result fmt(const T& value, core::fmt::Formatter& f);
//
// for example
//
//   template <> struct velk::core::fmt::Display<Point> {
//     static core::fmt::Result fmt(const Point& p, core::fmt::Formatter& f);
//   };
//
// A format string's `{}` uses Display, `{:?}` Debug, `{:x}` LowerHex,
// `{:X}` UpperHex, `{:o}` Octal, `{:b}` Binary, `{:e}` LowerExp, `{:E}`
// UpperExp and `{:p}` Pointer. A type without the specialisation a
// placeholder needs is a compile error at the format string.
#pragma once

namespace velk::core::fmt {

class Formatter;

template <class T> struct Display;
template <class T> struct Debug;
template <class T> struct LowerHex;
template <class T> struct UpperHex;
template <class T> struct Octal;
template <class T> struct Binary;
template <class T> struct LowerExp;
template <class T> struct UpperExp;
template <class T> struct Pointer;

} // namespace velk::core::fmt
