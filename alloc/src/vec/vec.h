// `Vec<T>`, a growable array on the heap.
//
//   Vec<u32> v;                 // empty, nothing allocated
//   v.push(1);                  // capacity 4
//   v.push(2);
//   for (u32 x : v) use(x);
//   Option<u32> last = v.pop(); // Some(2)
//
// Elements live in a RawVec whose growth policy they share with every other
// growable buffer. Growing moves elements by copying their bytes into the new
// block (a reallocation), so T must be relocatable that way: an object whose
// bytes are moved to another address is the same object there, and the old
// bytes are not destroyed. Every type of this library qualifies; a type that
// stores pointers into itself does not.
#pragma once

#include "alloc/src/alloc/alloc_error.h"
#include "alloc/src/raw_vec/raw_vec.h"
#include "core/src/cxx/bit.h"
#include "core/src/cxx/new.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/cxx/utility.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/panic/location.h"
#include "core/src/panicking.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"

namespace velk::alloc::vec {

using alloc::TryReserveError;

namespace detail {
// Panics for an index-taking operation given an index out of range:
// "{what} index (is {index}) should be {relation} len (is {len})".
[[noreturn]] VELK_EXPORT void
insert_assert_failed(usize index, usize len,
                     const core::panic::Location &location);
[[noreturn]] VELK_EXPORT void
remove_assert_failed(usize index, usize len,
                     const core::panic::Location &location);
[[noreturn]] VELK_EXPORT void
swap_remove_assert_failed(usize index, usize len,
                          const core::panic::Location &location);
[[noreturn]] VELK_EXPORT void
split_off_assert_failed(usize at, usize len,
                        const core::panic::Location &location);
} // namespace detail

template <class T> class Vec {
  static_assert(cxx::is_object_v<T> && !cxx::is_const_v<T> &&
                    !cxx::is_volatile_v<T> && !cxx::is_array_v<T>,
                "Vec holds non-const, non-array object types");
  static_assert(cxx::is_nothrow_destructible_v<T>);

public:
  using value_type = T;

  // The empty vector; allocates nothing.
  Vec() : buf(), length(0) {}
  Vec(Vec &&other) noexcept
      : buf(static_cast<raw_vec::RawVec<T> &&>(other.buf)),
        length(other.length) {
    other.length = 0;
  }
  Vec &operator=(Vec &&other) noexcept {
    if (this != &other) {
      clear();
      buf = static_cast<raw_vec::RawVec<T> &&>(other.buf);
      length = other.length;
      other.length = 0;
    }
    return *this;
  }
  // Copies are explicit: see clone().
  Vec(const Vec &) = delete;
  Vec &operator=(const Vec &) = delete;
  ~Vec() { destroy_range(0, length); }

  // An empty vector with room for exactly `capacity` elements. Panics with
  // "capacity overflow" when the byte size is too large; running out of
  // memory goes to the out-of-memory handler.
  [[nodiscard]] static Vec with_capacity(usize capacity) {
    return Vec(raw_vec::RawVec<T>::with_capacity(capacity), 0);
  }
  [[nodiscard]] static Result<Vec, TryReserveError>
  try_with_capacity(usize capacity) {
    auto r = raw_vec::RawVec<T>::try_with_capacity(capacity);
    if (r.is_err())
      return Err(cxx::move(r).take_error());
    return Ok(Vec(cxx::move(r).take_value(), 0));
  }
  // `count` copies of `value`.
  [[nodiscard]] static Vec
  from_elem(const T &value,
            usize count) requires cxx::is_copy_constructible_v<T> {
    Vec out = with_capacity(count);
    for (usize i = 0; i < count; ++i)
      out.push_unchecked(value);
    return out;
  }
  // A copy of every element of `items`.
  [[nodiscard]] static Vec
  from_slice(Slice<const T> items) requires cxx::is_copy_constructible_v<T> {
    Vec out = with_capacity(items.len());
    for (const T &x : items)
      out.push_unchecked(x);
    return out;
  }
  // Adopts `length` initialised elements in a block of `capacity` elements
  // that came from this allocator (see RawVec::from_raw_parts).
  [[nodiscard]] static Vec from_raw_parts(T *ptr, usize length,
                                          usize capacity) {
    return Vec(raw_vec::RawVec<T>::from_raw_parts(ptr, capacity), length);
  }

  [[nodiscard]] Vec clone() const requires cxx::is_copy_constructible_v<T> {
    return from_slice(as_slice());
  }

  [[nodiscard]] usize len() const { return length; }
  [[nodiscard]] bool is_empty() const { return length == 0; }
  [[nodiscard]] usize capacity() const { return buf.capacity(); }

  [[nodiscard]] T *as_mut_ptr() { return buf.ptr(); }
  [[nodiscard]] const T *as_ptr() const { return buf.ptr(); }
  [[nodiscard]] Slice<const T> as_slice() const {
    return Slice<const T>(buf.ptr(), length);
  }
  [[nodiscard]] Slice<T> as_mut_slice() { return Slice<T>(buf.ptr(), length); }

  T *begin() { return buf.ptr(); }
  T *end() { return buf.ptr() + length; }
  const T *begin() const { return buf.ptr(); }
  const T *end() const { return buf.ptr() + length; }

  // Element `i`. Panics with "index out of bounds: the len is {len} but the
  // index is {i}" when i >= len().
  T &operator[](usize i) {
    if (VELK_UNLIKELY(i >= length))
      core::panicking::panic_bounds_check(i, length,
                                          core::panic::Location::caller());
    return buf.ptr()[i];
  }
  const T &operator[](usize i) const {
    if (VELK_UNLIKELY(i >= length))
      core::panicking::panic_bounds_check(i, length,
                                          core::panic::Location::caller());
    return buf.ptr()[i];
  }
  // Element `i`, or None when out of range.
  [[nodiscard]] Option<T &> get(usize i) {
    if (i >= length)
      return None;
    return SomeRef(buf.ptr()[i]);
  }
  [[nodiscard]] Option<const T &> get(usize i) const {
    if (i >= length)
      return None;
    return SomeRef(buf.ptr()[i]);
  }
  [[nodiscard]] Option<T &> last() {
    if (length == 0)
      return None;
    return SomeRef(buf.ptr()[length - 1]);
  }

  // Appends one element, growing the buffer when it is full.
  void push(const T &value) requires cxx::is_copy_constructible_v<T> {
    if (VELK_UNLIKELY(length == buf.capacity())) {
      // `value` may live in this vector: copy it out before the block moves.
      T copy(value);
      buf.grow_one();
      ::new (static_cast<void *>(buf.ptr() + length))
          T(static_cast<T &&>(copy));
    } else {
      ::new (static_cast<void *>(buf.ptr() + length)) T(value);
    }
    ++length;
  }
  void push(T &&value) {
    if (VELK_UNLIKELY(length == buf.capacity())) {
      T moved(static_cast<T &&>(value));
      buf.grow_one();
      ::new (static_cast<void *>(buf.ptr() + length))
          T(static_cast<T &&>(moved));
    } else {
      ::new (static_cast<void *>(buf.ptr() + length))
          T(static_cast<T &&>(value));
    }
    ++length;
  }
  // Builds an element in place at the end and returns it.
  template <class... Args>
  requires cxx::is_constructible_v<T, Args &&...> T &emplace(Args &&...args) {
    if (VELK_UNLIKELY(length == buf.capacity())) {
      T built(static_cast<Args &&>(args)...);
      buf.grow_one();
      ::new (static_cast<void *>(buf.ptr() + length))
          T(static_cast<T &&>(built));
    } else {
      ::new (static_cast<void *>(buf.ptr() + length))
          T(static_cast<Args &&>(args)...);
    }
    return buf.ptr()[length++];
  }

  // Removes and returns the last element.
  Option<T> pop() {
    if (length == 0)
      return None;
    --length;
    T *slot = buf.ptr() + length;
    Option<T> out(Some(static_cast<T &&>(*slot)));
    slot->~T();
    return out;
  }

  // Inserts `value` at `index`, shifting the later elements up. Panics with
  // "insertion index (is {index}) should be <= len (is {len})" when
  // index > len().
  void
  insert(usize index, T value,
         const core::panic::Location &loc = core::panic::Location::caller()) {
    if (VELK_UNLIKELY(index > length))
      detail::insert_assert_failed(index, length, loc);
    if (length == buf.capacity())
      buf.grow_one();
    T *at = buf.ptr() + index;
    if (index < length)
      __builtin_memmove(static_cast<void *>(at + 1), static_cast<void *>(at),
                        (length - index) * sizeof(T));
    ::new (static_cast<void *>(at)) T(static_cast<T &&>(value));
    ++length;
  }
  // Removes the element at `index`, shifting the later ones down. Panics
  // with "removal index (is {index}) should be < len (is {len})" when
  // index >= len().
  T remove(usize index,
           const core::panic::Location &loc = core::panic::Location::caller()) {
    if (VELK_UNLIKELY(index >= length))
      detail::remove_assert_failed(index, length, loc);
    T *at = buf.ptr() + index;
    T out(static_cast<T &&>(*at));
    at->~T();
    __builtin_memmove(static_cast<void *>(at), static_cast<void *>(at + 1),
                      (length - index - 1) * sizeof(T));
    --length;
    return out;
  }
  // Removes the element at `index`, moving the last element into its place.
  // Panics with "swap_remove index (is {index}) should be < len (is {len})"
  // when index >= len().
  T swap_remove(usize index, const core::panic::Location &loc =
                                 core::panic::Location::caller()) {
    if (VELK_UNLIKELY(index >= length))
      detail::swap_remove_assert_failed(index, length, loc);
    T *at = buf.ptr() + index;
    T out(static_cast<T &&>(*at));
    at->~T();
    --length;
    if (index != length)
      __builtin_memcpy(static_cast<void *>(at),
                       static_cast<void *>(buf.ptr() + length), sizeof(T));
    return out;
  }
  // Moves the elements [at, len) into a new vector. Panics with
  // "`at` split index (is {at}) should be <= len (is {len})" when at > len().
  [[nodiscard]] Vec split_off(usize at, const core::panic::Location &loc =
                                            core::panic::Location::caller()) {
    if (VELK_UNLIKELY(at > length))
      detail::split_off_assert_failed(at, length, loc);
    usize tail = length - at;
    Vec out = with_capacity(tail);
    if (tail != 0)
      __builtin_memcpy(static_cast<void *>(out.buf.ptr()),
                       static_cast<void *>(buf.ptr() + at), tail * sizeof(T));
    out.length = tail;
    length = at;
    return out;
  }

  // Appends a copy of every element of `items`, which may lie in this
  // vector.
  void extend_from_slice(
      Slice<const T> items) requires cxx::is_copy_constructible_v<T> {
    usize n = items.len();
    if (n == 0)
      return;
    // Growing may move the block `items` points into: remember its offset.
    usize src = cxx::bit_cast<usize>(items.as_ptr());
    usize base = cxx::bit_cast<usize>(as_ptr());
    bool inside = src >= base && src < base + length * sizeof(T);
    buf.reserve(length, n);
    const T *from =
        inside ? buf.ptr() + (src - base) / sizeof(T) : items.as_ptr();
    if constexpr (cxx::is_trivially_copyable_v<T>) {
      __builtin_memcpy(static_cast<void *>(buf.ptr() + length),
                       static_cast<const void *>(from), n * sizeof(T));
      length += n;
    } else {
      for (usize i = 0; i < n; ++i)
        push_unchecked(from[i]);
    }
  }

  // Drops the elements from `new_len` on; does nothing when new_len >= len().
  void truncate(usize new_len) {
    if (new_len >= length)
      return;
    usize old = length;
    length = new_len;
    destroy_range(new_len, old);
  }
  // Drops every element; the capacity stays.
  void clear() { truncate(0); }

  // Sets the length without touching the elements. The caller guarantees
  // new_len <= capacity() and that the first new_len elements are
  // initialised (and drops or owns the rest).
  void set_len(usize new_len) { length = new_len; }

  // Ensures room for `additional` more elements, growing amortised. Panics
  // with "capacity overflow" when the byte size is too large.
  void reserve(usize additional) { buf.reserve(length, additional); }
  // Ensures room for `additional` more elements; when growing, the capacity
  // becomes exactly len() + additional.
  void reserve_exact(usize additional) {
    buf.reserve_exact(length, additional);
  }
  // As reserve and reserve_exact, returning the error instead; the vector is
  // unchanged on failure.
  [[nodiscard]] Result<Unit, TryReserveError> try_reserve(usize additional) {
    return buf.try_reserve(length, additional);
  }
  [[nodiscard]] Result<Unit, TryReserveError>
  try_reserve_exact(usize additional) {
    return buf.try_reserve_exact(length, additional);
  }
  // Reduces the capacity to the length (freeing the block when empty).
  void shrink_to_fit() {
    if (buf.capacity() > length)
      buf.shrink_to_fit(length);
  }

  // Gives up ownership: the element pointer, length and capacity, for
  // from_raw_parts. The vector is left empty.
  struct RawParts {
    T *ptr;
    usize length;
    usize capacity;
  };
  [[nodiscard]] RawParts into_raw_parts() {
    RawParts parts{buf.ptr(), length, buf.capacity()};
    length = 0;
    (void)buf.release();
    return parts;
  }

  friend bool operator==(const Vec &a, const Vec &b) requires
      requires(const T &x) {
    x == x;
  }
  {
    if (a.length != b.length)
      return false;
    for (usize i = 0; i < a.length; ++i)
      if (!(a.buf.ptr()[i] == b.buf.ptr()[i]))
        return false;
    return true;
  }

private:
  Vec(raw_vec::RawVec<T> &&from, usize len)
      : buf(static_cast<raw_vec::RawVec<T> &&>(from)), length(len) {}

  // Appends when the capacity is known to suffice.
  void push_unchecked(const T &value) {
    ::new (static_cast<void *>(buf.ptr() + length)) T(value);
    ++length;
  }

  void destroy_range(usize from, usize to) {
    if constexpr (!cxx::is_trivially_destructible_v<T>) {
      T *p = buf.ptr();
      for (usize i = from; i < to; ++i)
        p[i].~T();
    }
  }

  raw_vec::RawVec<T> buf;
  usize length;
};

} // namespace velk::alloc::vec

namespace velk {
using alloc::vec::Vec;
} // namespace velk
