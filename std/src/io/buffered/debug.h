// The debug forms of the buffered streams: the type's name, the wrapped
// stream, and the buffer's fill as "used/capacity".
//
//   velk::format<"{:?}">(writer)   // "BufWriter { writer: .., buffer: 5/8192
//   }"
//
// A buffered stream has a debug form when the stream it wraps has one.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/str/str.h"
#include "std/src/io/buffered/bufreader.h"
#include "std/src/io/buffered/bufwriter.h"
#include "std/src/io/buffered/linewriter.h"

namespace velk::std::io::buffered::detail {

template <class T>
concept HasDebug = requires(const T &v, core::fmt::Formatter &f) {
  { core::fmt::Debug<T>::fmt(v, f) } -> cxx::same_as<core::fmt::Result>;
};

// "name { field: <inner>, buffer: used/capacity }", with `inner` rendered
// by `inner_fmt`.
[[nodiscard]] VELK_EXPORT core::fmt::Result debug_buffered(
    core::fmt::Formatter &f, Str name, Str field, const void *inner,
    core::fmt::Result (*inner_fmt)(const void *, core::fmt::Formatter &),
    usize used, usize capacity);

template <class T>
core::fmt::Result debug_of(const void *value, core::fmt::Formatter &f) {
  return core::fmt::Debug<T>::fmt(*static_cast<const T *>(value), f);
}

} // namespace velk::std::io::buffered::detail

namespace velk::core::fmt {

template <class R>
requires std::io::buffered::detail::HasDebug<R>
struct Debug<std::io::buffered::BufReader<R>> {
  static Result fmt(const std::io::buffered::BufReader<R> &r, Formatter &f) {
    return std::io::buffered::detail::debug_buffered(
        f, "BufReader", "reader", &r.get_ref(),
        &std::io::buffered::detail::debug_of<R>, r.buffer().len(),
        r.capacity());
  }
};

template <class W>
requires std::io::buffered::detail::HasDebug<W>
struct Debug<std::io::buffered::BufWriter<W>> {
  static Result fmt(const std::io::buffered::BufWriter<W> &w, Formatter &f) {
    return std::io::buffered::detail::debug_buffered(
        f, "BufWriter", "writer", &w.get_ref(),
        &std::io::buffered::detail::debug_of<W>, w.buffer().len(),
        w.capacity());
  }
};

template <class W>
requires std::io::buffered::detail::HasDebug<W>
struct Debug<std::io::buffered::LineWriter<W>> {
  static Result fmt(const std::io::buffered::LineWriter<W> &w, Formatter &f) {
    return std::io::buffered::detail::debug_buffered(
        f, "LineWriter", "writer", &w.get_ref(),
        &std::io::buffered::detail::debug_of<W>, w.buffer().len(),
        w.capacity());
  }
};

} // namespace velk::core::fmt
