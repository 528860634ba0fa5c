// `Arc<T>`, one value on the heap shared by any number of owners across
// threads, freed with the last of them.
//
//   Arc<Config> a = Arc<Config>::make(3, "x"); // Config(3, "x") on the heap
//   Arc<Config> b = a.clone();                 // two owners, one value
//   a->limit;                                  // shared, read-only access
//   const Config* raw = b.into_raw();          // an owner leaves as a pointer
//   Arc<Config> c = Arc<Config>::from_raw(raw); // ...and comes back
//
// The heap record holds a strong count, a weak count and the value, in that
// order. All strong owners together hold one weak reference, so the record
// is freed when the weak count reaches zero, after the value was destroyed
// with the last strong owner. Access is shared: a value that changes while
// shared does so through its own atomic or otherwise synchronised members.
// A moved-from Arc holds nothing and may only be destroyed or assigned to.
// An Arc is trivially relocatable (a pointer to its record). It never
// copies or moves its value; a throwing constructor in make leaves nothing
// behind.
#pragma once

#include "alloc/src/alloc/block_guard.h"
#include "alloc/src/alloc/global.h"
#include "alloc/src/alloc/layout.h"
#include "core/src/cxx/bit.h"
#include "core/src/cxx/limits.h"
#include "core/src/cxx/new.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/macros/hardened.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"

namespace velk::alloc::sync {

namespace detail {

// The most owners a record can count: one more would reach the sign bit,
// where a count is no longer trusted to be a count.
inline constexpr usize MAX_REFCOUNT =
    static_cast<usize>(cxx::numeric_limits<isize>::max());

// Ends the process when a clone would take a strong count past
// MAX_REFCOUNT. So many owners can only come from leaked clones; wrapping
// the count would free the value under its remaining owners.
[[noreturn]] VELK_EXPORT void refcount_overflow();

template <class T> struct ArcInner {
  Atomic<usize> strong;
  Atomic<usize> weak;
  T data;

  template <class... Args>
  explicit ArcInner(Args &&...args)
      : strong(1), weak(1), data(static_cast<Args &&>(args)...) {}

  // The distance from the record to its value: the two counts, rounded up
  // to the value's alignment, as the record's layout places it.
  static constexpr usize DATA_OFFSET =
      (2 * sizeof(usize) + alignof(T) - 1) & ~(alignof(T) - 1);

  // The record whose value is at `value`.
  [[nodiscard]] static ArcInner *from_data(const T *value) {
    return cxx::bit_cast<ArcInner *>(cxx::bit_cast<usize>(value) - DATA_OFFSET);
  }

  // Adds a strong owner. Relaxed: the new owner is made from an existing
  // one, which already orders its access to the value.
  void increment_strong() {
    usize old = strong.fetch_add(1, atomic::Relaxed);
    if (VELK_UNLIKELY(old >= MAX_REFCOUNT))
      refcount_overflow();
  }
};

} // namespace detail

template <class T> class Arc {
  static_assert(cxx::is_object_v<T> && !cxx::is_array_v<T>,
                "Arc<T> shares one object");
  static_assert(cxx::is_nothrow_destructible_v<T>);

  using Inner = detail::ArcInner<T>;

public:
  static constexpr bool TRIVIALLY_RELOCATABLE = true;

  // T built from `args` in a new record with one owner. Running out of
  // memory goes to the out-of-memory handler; a constructor that throws
  // frees the record again.
  template <class... Args>
  requires cxx::is_constructible_v<T, Args &&...>
  [[nodiscard]] static Arc make(Args &&...args) {
    void *place = alloc::exchange_malloc(sizeof(Inner), alignof(Inner));
    alloc::BlockGuard guard(place, alloc::Layout::of<Inner>());
    Inner *record = ::new (place) Inner(static_cast<Args &&>(args)...);
    guard.release();
    return Arc(record);
  }

  // Takes over the owner that `raw`, a pointer from into_raw, stands for.
  [[nodiscard]] static Arc from_raw(const T *raw) {
    return Arc(Inner::from_data(raw));
  }
  // Adds an owner to the value at `raw`, a pointer from into_raw or as_ptr
  // of a live Arc, without making an Arc for it. Aborts when the count
  // would pass MAX_REFCOUNT.
  static void increment_strong_count(const T *raw) {
    Inner::from_data(raw)->increment_strong();
  }

  Arc(Arc &&other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
  Arc &operator=(Arc &&other) noexcept {
    if (this != &other) {
      drop();
      ptr = other.ptr;
      other.ptr = nullptr;
    }
    return *this;
  }
  // Copies are explicit: see clone().
  Arc(const Arc &) = delete;
  Arc &operator=(const Arc &) = delete;
  ~Arc() { drop(); }

  // One more owner of the same value. Aborts when the count would pass
  // MAX_REFCOUNT.
  [[nodiscard]] Arc clone() const {
    ptr->increment_strong();
    return Arc(ptr);
  }

  // The value. The checked tier panics with "unsafe precondition violated:
  // `Arc::operator*` on a moved-from Arc" (or `operator->`) when this Arc
  // holds nothing.
  const T &operator*() const {
    VELK_HARDENED_CHECK(ptr != nullptr, "`Arc::operator*` on a moved-from Arc",
                        core::panic::Location::caller());
    return ptr->data;
  }
  const T *operator->() const {
    VELK_HARDENED_CHECK(ptr != nullptr, "`Arc::operator->` on a moved-from Arc",
                        core::panic::Location::caller());
    return &ptr->data;
  }
  // The value's address; the Arc keeps its ownership.
  [[nodiscard]] const T *as_ptr() const { return &ptr->data; }

  // Gives up ownership as the value's address; from_raw takes it back.
  [[nodiscard]] const T *into_raw() {
    const T *out = &ptr->data;
    ptr = nullptr;
    return out;
  }

  // The number of owners now. Another thread may change it at any moment;
  // only a count synchronised by other means (a join) is exact.
  [[nodiscard]] usize strong_count() const {
    return ptr->strong.load(atomic::Acquire);
  }

  // Whether `a` and `b` share one value (not just equal ones).
  [[nodiscard]] static bool ptr_eq(const Arc &a, const Arc &b) {
    return a.ptr == b.ptr;
  }

private:
  explicit Arc(Inner *record) : ptr(record) {}

  void drop() {
    if (ptr == nullptr)
      return;
    // Release publishes this owner's use of the value to whichever owner
    // destroys it; that one's acquire takes in every owner's.
    if (ptr->strong.fetch_sub(1, atomic::Release) != 1) {
      ptr = nullptr;
      return;
    }
    atomic::acquire_released(ptr->strong);
    ptr->data.~T();
    drop_weak(ptr);
    ptr = nullptr;
  }

  // Drops the weak reference the strong owners held together; the record
  // goes with the last weak reference.
  static void drop_weak(Inner *record) {
    if (record->weak.fetch_sub(1, atomic::Release) != 1)
      return;
    atomic::acquire_released(record->weak);
    alloc::dealloc(record, alloc::Layout::of<Inner>());
  }

  Inner *ptr;
};

} // namespace velk::alloc::sync

namespace velk {
using alloc::sync::Arc;
} // namespace velk
