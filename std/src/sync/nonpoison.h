// The error of a non-blocking lock attempt on a lock that does not poison.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"

namespace velk::std::sync::nonpoison {

// The lock was held elsewhere; waiting would have been needed. Displays as
// "try_lock failed because the operation would block".
struct WouldBlock {
  friend constexpr bool operator==(WouldBlock, WouldBlock) { return true; }
};

} // namespace velk::std::sync::nonpoison

namespace velk::core::fmt {

// "try_lock failed because the operation would block".
template <> struct Display<std::sync::nonpoison::WouldBlock> {
  VELK_EXPORT static Result fmt(const std::sync::nonpoison::WouldBlock &,
                                Formatter &f);
};
// The quoted string "\"WouldBlock\"".
template <> struct Debug<std::sync::nonpoison::WouldBlock> {
  VELK_EXPORT static Result fmt(const std::sync::nonpoison::WouldBlock &,
                                Formatter &f);
};

} // namespace velk::core::fmt
