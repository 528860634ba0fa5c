// Poisoning: the flag a locking wrapper sets when a panic unwinds through
// one of its guards, and the error values that hand a poisoned guard back.
//
//   auto r = m.lock();                      // Result<Guard,
//   PoisonError<Guard>> if (r.is_err()) {
//     // another thread panicked while holding the lock; the data may be
//     // half-updated, but the lock is held and the guard usable:
//     auto guard = cxx::move(r).take_error().into_inner();
//   }
//
// A lock becomes poisoned exactly when a thread that was not panicking when
// it took a guard is panicking when it drops it. Poisoning is advisory:
// nothing else changes, and `clear` lifts it.
#pragma once

#include "core/src/cxx/utility.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/result.h"
#include "core/src/str/str.h"
#include "core/src/sync/atomic.h"

namespace velk::std::sync::poison {

// Taken with a lock: whether the thread was already panicking then.
struct Guard {
  bool panicking;
};

class Flag {
public:
  constexpr Flag() = default;
  Flag(const Flag &) = delete;
  Flag &operator=(const Flag &) = delete;

  // Records whether the calling thread is panicking as a lock is taken.
  [[nodiscard]] VELK_EXPORT static Guard guard();
  // Sets the flag if the thread started panicking after `guard` was taken.
  // Call before releasing the lock.
  VELK_EXPORT void done(const Guard &guard);

  // `guard` and `done` with the thread's panic state given instead of read.
  [[nodiscard]] static constexpr Guard guard_at(bool thread_panicking) {
    return Guard{thread_panicking};
  }
  void done_at(const Guard &guard, bool thread_panicking) {
    if (!guard.panicking && thread_panicking)
      failed.store(true, atomic::Relaxed);
  }

  // Whether the flag is set.
  [[nodiscard]] bool get() const { return failed.load(atomic::Relaxed); }
  // Lifts the poisoning.
  void clear() { failed.store(false, atomic::Relaxed); }

private:
  Atomic<bool> failed{false};
};

static_assert(sizeof(Flag) == 1);

// The text of a poison error's Display form.
inline constexpr Str POISONED_TEXT =
    "poisoned lock: another task failed inside";
// The text of a try-lock's would-block Display form.
inline constexpr Str WOULD_BLOCK_TEXT =
    "try_lock failed because the operation would block";

// A guard (or other value) returned from a poisoned lock. The lock is held;
// the caller decides whether to trust the data.
template <class G> class PoisonError {
public:
  explicit PoisonError(G guard) : value(static_cast<G &&>(guard)) {}

  [[nodiscard]] G into_inner() { return static_cast<G &&>(value); }
  [[nodiscard]] const G &get_ref() const { return value; }
  [[nodiscard]] G &get_mut() { return value; }

private:
  G value;
};

// Why a non-blocking lock attempt failed: the lock was poisoned (and is now
// held, the guard inside), or it was held elsewhere.
template <class G> class TryLockError {
public:
  static TryLockError would_block() { return TryLockError(); }
  explicit TryLockError(PoisonError<G> poisoned)
      : poison_error(Some(static_cast<PoisonError<G> &&>(poisoned))) {}

  [[nodiscard]] bool is_would_block() const { return poison_error.is_none(); }
  [[nodiscard]] bool is_poisoned() const { return poison_error.is_some(); }
  // The poison error; panics for a would-block error.
  [[nodiscard]] PoisonError<G> into_poisoned() {
    return poison_error.take().expect("TryLockError::into_poisoned on "
                                      "WouldBlock");
  }

private:
  TryLockError() = default;

  Option<PoisonError<G>> poison_error;
};

namespace detail {
struct PoisonTestPeer;

// Stands in for the value of a lock another guard holds in debug output.
struct Locked {};
} // namespace detail

template <class G> using LockResult = Result<G, PoisonError<G>>;
template <class G> using TryLockResult = Result<G, TryLockError<G>>;

// The result of a non-blocking attempt that took the lock: a poisoned lock
// becomes the poisoned form of TryLockError, the guard still inside.
template <class G> [[nodiscard]] TryLockResult<G> into_try(LockResult<G> r) {
  if (r.is_err())
    return Err(TryLockError<G>(cxx::move(r).take_error()));
  return Ok(cxx::move(r).take_value());
}

// The Display forms; all forms ignore the guard they carry.
VELK_EXPORT core::fmt::Result write_poisoned(core::fmt::Formatter &f);
VELK_EXPORT core::fmt::Result write_would_block(core::fmt::Formatter &f);
VELK_EXPORT core::fmt::Result debug_poison_error(core::fmt::Formatter &f);
VELK_EXPORT core::fmt::Result debug_try_lock_error(bool would_block,
                                                   core::fmt::Formatter &f);

} // namespace velk::std::sync::poison

namespace velk::core::fmt {

// "poisoned lock: another task failed inside".
template <class G> struct Display<std::sync::poison::PoisonError<G>> {
  static Result fmt(const std::sync::poison::PoisonError<G> &, Formatter &f) {
    return std::sync::poison::write_poisoned(f);
  }
};
// "PoisonError { .. }".
template <class G> struct Debug<std::sync::poison::PoisonError<G>> {
  static Result fmt(const std::sync::poison::PoisonError<G> &, Formatter &f) {
    return std::sync::poison::debug_poison_error(f);
  }
};
// The poison text, or "try_lock failed because the operation would block".
template <class G> struct Display<std::sync::poison::TryLockError<G>> {
  static Result fmt(const std::sync::poison::TryLockError<G> &e, Formatter &f) {
    return e.is_would_block() ? std::sync::poison::write_would_block(f)
                              : std::sync::poison::write_poisoned(f);
  }
};
// "Poisoned(..)" or "WouldBlock".
template <class G> struct Debug<std::sync::poison::TryLockError<G>> {
  static Result fmt(const std::sync::poison::TryLockError<G> &e, Formatter &f) {
    return std::sync::poison::debug_try_lock_error(e.is_would_block(), f);
  }
};

template <> struct Debug<std::sync::poison::detail::Locked> {
  static Result fmt(const std::sync::poison::detail::Locked &, Formatter &f) {
    return f.write_str("<locked>");
  }
};

} // namespace velk::core::fmt

namespace velk::std::sync::poison::detail {
// The "data" field of a lock's debug form, from a lock just tried: the value
// through the guard (poisoned or not), or "<locked>" where taking it would
// have waited. The guard is released before the form goes on.
template <class G>
void debug_data(core::fmt::DebugStruct &d, TryLockResult<G> taken) {
  if (taken.is_err() && taken.error_ref().is_would_block()) {
    d.field("data", Locked{});
    return;
  }
  G guard = taken.is_ok()
                ? cxx::move(taken).take_value()
                : cxx::move(taken).take_error().into_poisoned().into_inner();
  d.field("data", *guard);
}
} // namespace velk::std::sync::poison::detail
