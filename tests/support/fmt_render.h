// Rendering values into a std::string in tests, through one formatting trait
// or a format string; a rendering that reports an error fails the test.
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/fmt_sink.h"

namespace velk_test {

// The text `Trait<T>::fmt` writes with `opts`, as in
// `render<fmt::Debug>(value)`; an error fails the test and yields "<error>".
template <template <class> class Trait, class T>
std::string render(const T &value,
                   velk::core::fmt::FormattingOptions opts = {}) {
  std::optional<std::string> text = try_render<Trait>(value, opts);
  if (!text) {
    ADD_FAILURE() << "formatting reported an error";
    return "<error>";
  }
  return *text;
}

// The text velk::write<S> writes for `args`, as in `render<"{:?}">(value)`;
// an error fails the test and yields "<error>".
template <velk::core::fmt::FormatString S, class... A>
std::string render(const A &...args) {
  std::optional<std::string> text = try_render<S>(args...);
  if (!text) {
    ADD_FAILURE() << "formatting of \"" << S.text << "\" reported an error";
    return "<error>";
  }
  return *text;
}

} // namespace velk_test
