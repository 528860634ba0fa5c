// `PanicHookInfo`: what a panic hook receives, and how it prints
// ("panicked at {location}" and, for a string payload, ":\n{text}").
//
//   static void quiet_hook(const PanicHookInfo &info) {
//     log_line(panicking::payload_as_str(info.payload));
//   }
#pragma once

#include "core/src/any.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/panic/location.h"
#include "core/src/str/str.h"

namespace velk::std::panic {

struct PanicHookInfo {
  // The payload, borrowed: a `Str` or a `String` for a message.
  core::any::AnyRef payload;
  const core::panic::Location *location;
  bool can_unwind;
  bool force_no_backtrace;

  // The payload's text when it is a string (`Str` or `String`).
  [[nodiscard]] VELK_EXPORT Option<Str> payload_as_str() const;
};

} // namespace velk::std::panic

namespace velk::core::fmt {

template <> struct Display<std::panic::PanicHookInfo> {
  VELK_EXPORT static Result fmt(const std::panic::PanicHookInfo &info,
                                Formatter &f);
};

} // namespace velk::core::fmt
