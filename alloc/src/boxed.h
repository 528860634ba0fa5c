// `Box<T>`, one value on the heap with a single owner, and `Box<T[]>`, an
// exactly-sized array on the heap.
//
//   Box<Node> n = Box<Node>::make(1, 2); // Node(1, 2) on the heap
//   n->next = nullptr;
//   Node* raw = n.into_raw();            // ownership leaves the box...
//   Box<Node> back = Box<Node>::from_raw(raw); // ...and comes back
//
//   Box<u8[]> bytes = Box<u8[]>::from_vec(static_cast<Vec<u8>&&>(v));
//
// The memory comes from exchange_malloc. A value that occupies no storage
// (an empty class) and an array of length 0 never call the allocator: the
// pointer is then the alignment value itself. A moved-from box holds nothing
// and may only be destroyed or assigned to.
//
// A box is trivially relocatable (it owns its value through a pointer), so
// vectors of boxes grow by moving bytes. Box never copies or moves its
// value; a throwing constructor in make leaves nothing behind.
#pragma once

#include "alloc/src/alloc/block_guard.h"
#include "alloc/src/alloc/global.h"
#include "alloc/src/alloc/layout.h"
#include "alloc/src/vec/vec.h"
#include "core/src/cxx/new.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/macros/hardened.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"

namespace velk::alloc::boxed {

namespace detail {
// The bytes a boxed T occupies: none for an empty class, which has no state
// to store.
template <class T>
inline constexpr usize BOXED_SIZE = cxx::is_empty_v<T> ? 0 : sizeof(T);
} // namespace detail

template <class T> class Box {
  static_assert(cxx::is_object_v<T> && !cxx::is_array_v<T>,
                "Box<T> holds one object; use Box<T[]> for arrays");
  static_assert(cxx::is_nothrow_destructible_v<T>);

public:
  static constexpr bool TRIVIALLY_RELOCATABLE = true;

  // T built from `args` in a new heap block. Running out of memory goes to
  // the out-of-memory handler; a constructor that throws frees the block
  // again.
  template <class... Args>
  requires cxx::is_constructible_v<T, Args &&...>
  [[nodiscard]] static Box make(Args &&...args) {
    void *place = alloc::exchange_malloc(detail::BOXED_SIZE<T>, alignof(T));
    alloc::BlockGuard guard(place, alloc::Layout::from_size_align_unchecked(
                                       detail::BOXED_SIZE<T>, alignof(T)));
    T *value;
    if constexpr (sizeof...(Args) == 0 && cxx::is_empty_v<T>)
      value = ::new (place) T; // no storage to zero
    else
      value = ::new (place) T(static_cast<Args &&>(args)...);
    guard.release();
    return Box(value);
  }
  // Takes ownership of `raw`, which came from into_raw.
  [[nodiscard]] static Box from_raw(T *raw) { return Box(raw); }

  Box(Box &&other) noexcept : ptr(other.ptr) { other.ptr = nullptr; }
  Box &operator=(Box &&other) noexcept {
    if (this != &other) {
      drop();
      ptr = other.ptr;
      other.ptr = nullptr;
    }
    return *this;
  }
  Box(const Box &) = delete;
  Box &operator=(const Box &) = delete;
  ~Box() { drop(); }

  // The value. The checked tier panics with "unsafe precondition violated:
  // `Box::operator*` on a moved-from box" (or `operator->`) when the box
  // holds nothing.
  T &operator*() const {
    VELK_HARDENED_CHECK(ptr != nullptr, "`Box::operator*` on a moved-from box",
                        core::panic::Location::caller());
    return *ptr;
  }
  T *operator->() const {
    VELK_HARDENED_CHECK(ptr != nullptr, "`Box::operator->` on a moved-from box",
                        core::panic::Location::caller());
    return ptr;
  }
  [[nodiscard]] T *get() const { return ptr; }

  // Gives up ownership; from_raw takes it back.
  [[nodiscard]] T *into_raw() {
    T *out = ptr;
    ptr = nullptr;
    return out;
  }
  // Gives up ownership for good: the value lives until the process ends.
  T &leak() { return *into_raw(); }

private:
  explicit Box(T *raw) : ptr(raw) {}

  void drop() {
    if (ptr == nullptr)
      return;
    ptr->~T();
    if constexpr (detail::BOXED_SIZE<T> != 0)
      alloc::dealloc(
          ptr, alloc::Layout::from_size_align_unchecked(sizeof(T), alignof(T)));
    ptr = nullptr;
  }

  T *ptr;
};

template <class T> class Box<T[]> {
  static_assert(cxx::is_object_v<T> && !cxx::is_array_v<T>);
  static_assert(cxx::is_nothrow_destructible_v<T>);

public:
  static constexpr bool TRIVIALLY_RELOCATABLE = true;

  // The elements of `v` in a block of exactly their number (the vector's
  // spare capacity is released first).
  [[nodiscard]] static Box from_vec(vec::Vec<T> &&v) {
    v.shrink_to_fit();
    auto parts = v.into_raw_parts();
    return Box(parts.ptr, parts.length);
  }
  // Takes ownership of `length` elements at `ptr`, allocated with layout
  // (length * sizeof(T), alignof(T)), or the alignment value when that size
  // is 0.
  [[nodiscard]] static Box from_raw_parts(T *ptr, usize length) {
    return Box(ptr, length);
  }

  Box(Box &&other) noexcept : ptr(other.ptr), length(other.length) {
    other.ptr = nullptr;
    other.length = 0;
  }
  Box &operator=(Box &&other) noexcept {
    if (this != &other) {
      drop();
      ptr = other.ptr;
      length = other.length;
      other.ptr = nullptr;
      other.length = 0;
    }
    return *this;
  }
  Box(const Box &) = delete;
  Box &operator=(const Box &) = delete;
  ~Box() { drop(); }

  [[nodiscard]] usize len() const { return length; }
  [[nodiscard]] bool is_empty() const { return length == 0; }
  [[nodiscard]] T *as_ptr() const { return ptr; }
  [[nodiscard]] Slice<T> as_slice() const { return Slice<T>(ptr, length); }
  T &operator[](usize i) const { return as_slice()[i]; }
  T *begin() const { return ptr; }
  T *end() const { return ptr + length; }

  // The elements as a vector whose capacity is their number; the box is
  // left empty.
  [[nodiscard]] vec::Vec<T> into_vec() {
    vec::Vec<T> out = vec::Vec<T>::from_raw_parts(ptr, length, length);
    ptr = nullptr;
    length = 0;
    return out;
  }

private:
  Box(T *data, usize len) : ptr(data), length(len) {}

  void drop() {
    if (ptr == nullptr)
      return;
    if constexpr (!cxx::is_trivially_destructible_v<T>)
      for (usize i = 0; i < length; ++i)
        ptr[i].~T();
    if (length != 0)
      alloc::dealloc(ptr, alloc::Layout::from_size_align_unchecked(
                              length * sizeof(T), alignof(T)));
    ptr = nullptr;
    length = 0;
  }

  T *ptr;
  usize length;
};

} // namespace velk::alloc::boxed

namespace velk {
using alloc::boxed::Box;
} // namespace velk
