// Atomic values of at most 8 bytes, memory orderings and fences, over the
// compiler's __atomic builtins.
//
//   constinit Atomic<u32> state{0};
//   state.store(1, atomic::Release);             // publisher
//   if (state.load(atomic::Acquire) == 1) {...}  // reader
//   u32 seen = 0;
//   state.compare_exchange_strong(seen, 2, atomic::AcqRel, atomic::Acquire);
//
// Every operation names its ordering; there are no operators and no
// defaulted orderings. An Atomic<T> has the size and alignment of T rounded
// up to its size, so an Atomic<u32> is a futex word the kernel can read.
// Loads take only Relaxed, Acquire or SeqCst; stores only Relaxed, Release or
// SeqCst; the failure ordering of a compare-exchange is no stronger than
// Acquire (GCC diagnoses the other choices where the ordering is a constant).
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/macros/sanitizers.h"

namespace velk::core::sync::atomic {

// How an operation orders the memory accesses around it, as the C++ memory
// model defines each: Relaxed orders nothing but the atomic itself; a
// Release store (or read-modify-write) publishes every earlier write to the
// thread whose Acquire load reads it; AcqRel is both for a read-modify-write;
// SeqCst adds one total order over all SeqCst operations.
enum class Ordering : int {
  Relaxed = __ATOMIC_RELAXED,
  Acquire = __ATOMIC_ACQUIRE,
  Release = __ATOMIC_RELEASE,
  AcqRel = __ATOMIC_ACQ_REL,
  SeqCst = __ATOMIC_SEQ_CST,
};
using enum Ordering;

namespace detail {

[[nodiscard]] constexpr int order(Ordering o) { return static_cast<int>(o); }

// The strongest ordering a failed compare-exchange may take for a given
// success ordering: a failure only loads, so the release half goes.
[[nodiscard]] constexpr Ordering failure_for(Ordering success) {
  if (success == AcqRel)
    return Acquire;
  if (success == Release)
    return Relaxed;
  return success;
}

} // namespace detail

// What an Atomic may hold: a value the hardware reads and writes whole.
template <class T>
concept AtomicValue =
    cxx::is_trivially_copyable_v<T> && !cxx::is_const_v<T> &&
    !cxx::is_volatile_v<T> &&
    (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

// The values with arithmetic and bitwise read-modify-writes: integers other
// than bool (which the builtins refuse). A pointer's arithmetic would count
// bytes, not elements, so pointers have none.
template <class T>
concept AtomicInteger =
    AtomicValue<T> && cxx::is_integral_v<T> && !cxx::is_same_v<T, bool>;

template <AtomicValue T> class Atomic {
public:
  // A zero value (null, false, 0), as a constant.
  constexpr Atomic() : value() {}
  // `initial`, as a constant: statics are `constinit`.
  constexpr explicit(false) Atomic(T initial) : value(initial) {}

  Atomic(const Atomic &) = delete;
  Atomic &operator=(const Atomic &) = delete;

  [[nodiscard]] T load(Ordering o) const {
    T out;
    __atomic_load(&value, &out, detail::order(o));
    return out;
  }

  void store(T desired, Ordering o) {
    __atomic_store(&value, &desired, detail::order(o));
  }

  // Stores `desired` and returns the value it replaced.
  T exchange(T desired, Ordering o) {
    T out;
    __atomic_exchange(&value, &desired, &out, detail::order(o));
    return out;
  }

  // Stores `desired` if the value is `expected` and returns true; otherwise
  // writes the value found into `expected` and returns false. The comparison
  // is of the bytes, as the hardware makes it.
  bool compare_exchange_strong(T &expected, T desired, Ordering success,
                               Ordering failure) {
    return __atomic_compare_exchange(&value, &expected, &desired, false,
                                     detail::order(success),
                                     detail::order(failure));
  }
  bool compare_exchange_strong(T &expected, T desired, Ordering o) {
    return compare_exchange_strong(expected, desired, o,
                                   detail::failure_for(o));
  }

  // As compare_exchange_strong, but may fail even when the value equals
  // `expected` (a lost reservation on load-linked/store-conditional
  // hardware): for retry loops, which are cheaper with it.
  bool compare_exchange_weak(T &expected, T desired, Ordering success,
                             Ordering failure) {
    return __atomic_compare_exchange(&value, &expected, &desired, true,
                                     detail::order(success),
                                     detail::order(failure));
  }
  bool compare_exchange_weak(T &expected, T desired, Ordering o) {
    return compare_exchange_weak(expected, desired, o, detail::failure_for(o));
  }

  // Each read-modify-write below returns the value before it. Integer
  // arithmetic wraps around.
  T fetch_add(T v, Ordering o) requires AtomicInteger<T> {
    return __atomic_fetch_add(&value, v, detail::order(o));
  }
  T fetch_sub(T v, Ordering o) requires AtomicInteger<T> {
    return __atomic_fetch_sub(&value, v, detail::order(o));
  }
  T fetch_and(T v, Ordering o) requires AtomicInteger<T> {
    return __atomic_fetch_and(&value, v, detail::order(o));
  }
  T fetch_or(T v, Ordering o) requires AtomicInteger<T> {
    return __atomic_fetch_or(&value, v, detail::order(o));
  }
  T fetch_xor(T v, Ordering o) requires AtomicInteger<T> {
    return __atomic_fetch_xor(&value, v, detail::order(o));
  }

  // The address of the value, for the kernel's futex calls, which compare
  // and sleep on it without writing.
  [[nodiscard]] const T *as_ptr() const { return &value; }

private:
  alignas(sizeof(T)) T value;
};

// Orders memory accesses around it against other threads' fences and
// atomics, as an operation of ordering `o` would, without one of its own.
inline void fence(Ordering o) { __atomic_thread_fence(detail::order(o)); }

// Orders memory accesses against a signal handler running on this thread:
// the compiler's reordering only, no instruction.
inline void compiler_fence(Ordering o) {
  __atomic_signal_fence(detail::order(o));
}

// The acquire side of a reference count's last release: called by the thread
// whose release decrement of `count` found the last reference, it takes in
// the writes of every thread that released a reference before, so that the
// value can be destroyed. An acquire fence does this; the thread sanitizer
// does not model fences, so its builds make the equivalent acquire load of
// `count` (the load reads the last decrement or later, and every earlier
// release decrement heads a release sequence that it continues).
template <AtomicInteger T>
inline void acquire_released(const Atomic<T> &count) {
#if VELK_HAVE_THREAD_SANITIZER
  (void)count.load(Acquire);
#else
  (void)count;
  fence(Acquire);
#endif
}

} // namespace velk::core::sync::atomic

namespace velk {
using core::sync::atomic::Atomic;
namespace atomic = core::sync::atomic;
} // namespace velk
