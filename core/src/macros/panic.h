// `VELK_PANIC`: a panic with a formatted message, checked at compile time.
//
//   if (i >= len) VELK_PANIC("index {} past the end ({})", i, len);
//
// The format string follows core/src/fmt/format_args.h; the panic reports
// the position of the macro.
#pragma once

#include "core/src/fmt/format_args.h"
#include "core/src/panicking.h"

#define VELK_PANIC(format, ...)                                                \
  ::velk::core::panicking::panic_fmt(                                          \
      ::velk::core::fmt::format_args<format>(__VA_ARGS__))
