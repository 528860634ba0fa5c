// `ThreadId`: the process-unique identity of a thread.
//
//   ThreadId a = ThreadId::new_();
//   ThreadId b = ThreadId::new_();
//   a < b;          // true: ids grow in issue order
//   a.as_u64();     // never 0
//
// Ids are handed out once and never reused, not even after their thread has
// exited; a thread gets its id the first time something asks for it (see
// std/src/thread/current/id.h).
#pragma once

#include "core/src/cxx/compare.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/num.h"
#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"

namespace velk::std::thread {

class ThreadId {
public:
  // A fresh id, one more than the last one issued (the first is 1). Panics
  // with "failed to generate unique thread ID: bitspace exhausted" once
  // 2^64 - 1 ids have been issued.
  [[nodiscard]] static ThreadId new_();

  // The panic of an exhausted id space.
  [[noreturn]] static void exhausted();

  // The id whose number is `value`; the caller guarantees that `value` came
  // from `as_u64` of an issued id.
  [[nodiscard]] static constexpr ThreadId from_u64_unchecked(u64 value) {
    return ThreadId(value);
  }

  [[nodiscard]] constexpr u64 as_u64() const { return value; }

  friend constexpr bool operator==(ThreadId, ThreadId) = default;
  friend constexpr auto operator<=>(ThreadId, ThreadId) = default;

private:
  explicit constexpr ThreadId(u64 v) : value(v) {}

  u64 value;
};

static_assert(sizeof(ThreadId) == sizeof(u64));

namespace detail {
// The last id issued; 0 before the first. Only `ThreadId::new_` moves it.
extern constinit Atomic<u64> COUNTER;
} // namespace detail

} // namespace velk::std::thread

namespace velk::core::fmt {
// 'ThreadId(1)'.
template <> struct Debug<std::thread::ThreadId> {
  static Result fmt(const std::thread::ThreadId &id, Formatter &f) {
    return f.debug_tuple_field1_finish("ThreadId", id.as_u64());
  }
};
} // namespace velk::core::fmt
