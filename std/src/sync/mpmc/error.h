// The errors of receiving from a message channel.
//
//   Result<T, RecvError> r = rx.recv();
//   // on error, Display gives "receiving on a closed channel"
//
// The channels themselves are generic code built by their users; these
// values and their texts are shared by all of them.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/str/str.h"

namespace velk::std::sync::mpmc::error {

// A blocking receive found the channel empty with every sender gone.
struct RecvError {
  friend constexpr bool operator==(RecvError, RecvError) { return true; }
};

// Why a non-blocking receive returned nothing.
enum class TryRecvError : u8 {
  // No message now, but senders remain.
  Empty,
  // No message, and every sender is gone.
  Disconnected,
};

// Why a receive with a time-out returned nothing.
enum class RecvTimeoutError : u8 {
  // The time ran out; senders remain.
  Timeout,
  // No message, and every sender is gone.
  Disconnected,
};

// The Display texts.
[[nodiscard]] constexpr Str description(RecvError) {
  return "receiving on a closed channel";
}
[[nodiscard]] constexpr Str description(TryRecvError e) {
  return e == TryRecvError::Empty ? Str("receiving on an empty channel")
                                  : Str("receiving on a closed channel");
}
[[nodiscard]] constexpr Str description(RecvTimeoutError e) {
  return e == RecvTimeoutError::Timeout
             ? Str("timed out waiting on channel")
             : Str("channel is empty and sending half is closed");
}

} // namespace velk::std::sync::mpmc::error

namespace velk::std::sync::mpmc {
using error::RecvError;
using error::RecvTimeoutError;
using error::TryRecvError;
} // namespace velk::std::sync::mpmc

namespace velk::core::fmt {

template <> struct Display<std::sync::mpmc::RecvError> {
  VELK_EXPORT static Result fmt(const std::sync::mpmc::RecvError &e,
                                Formatter &f);
};
// "RecvError".
template <> struct Debug<std::sync::mpmc::RecvError> {
  VELK_EXPORT static Result fmt(const std::sync::mpmc::RecvError &e,
                                Formatter &f);
};
template <> struct Display<std::sync::mpmc::TryRecvError> {
  VELK_EXPORT static Result fmt(const std::sync::mpmc::TryRecvError &e,
                                Formatter &f);
};
// "Empty" or "Disconnected".
template <> struct Debug<std::sync::mpmc::TryRecvError> {
  VELK_EXPORT static Result fmt(const std::sync::mpmc::TryRecvError &e,
                                Formatter &f);
};
template <> struct Display<std::sync::mpmc::RecvTimeoutError> {
  VELK_EXPORT static Result fmt(const std::sync::mpmc::RecvTimeoutError &e,
                                Formatter &f);
};
// "Timeout" or "Disconnected".
template <> struct Debug<std::sync::mpmc::RecvTimeoutError> {
  VELK_EXPORT static Result fmt(const std::sync::mpmc::RecvTimeoutError &e,
                                Formatter &f);
};

} // namespace velk::core::fmt
