// Assertions that panic with the standard assertion messages.
//
//   VELK_ASSERT(len <= cap);                  // "assertion failed: len <= cap"
//   VELK_ASSERT(ok, "bad state {}", state);   // the message alone
//   VELK_ASSERT_EQ(a, b);  // "assertion `left == right` failed\n  left: 1\n
//   right: 2" VELK_ASSERT_NE(a, b, "ids of {}", who);   // "... failed: ids of
//   x\n  left: ..."
//
// The operands are evaluated once and printed through their Debug forms;
// the optional format string and its arguments follow
// core/src/fmt/format_args.h and are formatted only when the assertion
// fails. The panic reports the position of the macro and unwinds.
#pragma once

#include "core/src/fmt/format_args.h"
#include "core/src/macros/attributes.h"
#include "core/src/panicking.h"

#define VELK_DETAIL_ASSERT_MESSAGE(format, ...)                                \
  ::velk::core::fmt::format_args<format>(__VA_ARGS__)

#define VELK_ASSERT(cond, ...)                                                 \
  do {                                                                         \
    if (VELK_UNLIKELY(!(cond))) {                                              \
      __VA_OPT__(::velk::core::panicking::panic_fmt(                           \
                     VELK_DETAIL_ASSERT_MESSAGE(__VA_ARGS__));)                \
      ::velk::core::panicking::panic("assertion failed: " #cond);              \
    }                                                                          \
  } while (0)

#define VELK_DETAIL_ASSERT_CMP(kind, op, left, right, ...)                     \
  do {                                                                         \
    const auto &velk_assert_left = (left);                                     \
    const auto &velk_assert_right = (right);                                   \
    if (VELK_UNLIKELY(!(velk_assert_left op velk_assert_right)))               \
      ::velk::core::panicking::assert_failed(                                  \
          ::velk::core::panicking::AssertKind::kind, velk_assert_left,         \
          velk_assert_right __VA_OPT__(                                        \
              , VELK_DETAIL_ASSERT_MESSAGE(__VA_ARGS__)));                     \
  } while (0)

#define VELK_ASSERT_EQ(left, right, ...)                                       \
  VELK_DETAIL_ASSERT_CMP(Eq, ==, left, right __VA_OPT__(, ) __VA_ARGS__)
#define VELK_ASSERT_NE(left, right, ...)                                       \
  VELK_DETAIL_ASSERT_CMP(Ne, !=, left, right __VA_OPT__(, ) __VA_ARGS__)
