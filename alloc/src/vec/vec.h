// `Vec<T>`, a growable array on the heap.
//
//   Vec<u32> v;                 // empty, nothing allocated
//   v.push(1);                  // capacity 4
//   v.push(2);
//   for (u32 x : v) use(x);
//   Option<u32> last = v.pop(); // Some(2)
//
// Elements live in a RawVec whose growth policy they share with every other
// growable buffer. Growing and shifting relocate elements: a trivially
// relocatable T (core/src/marker/relocate.h: trivially copyable types and
// the types that opt in, such as Vec, String, Box and Arc) moves as bytes
// and its block may be reallocated in place; any other T is moved one by one
// with its move constructor into a fresh block and destroyed at the old
// place. That constructor must then be noexcept (a Vec of a type that is
// neither does not compile), so that no relocation can fail half-way.
//
// When an element's construction, copy, move or comparison throws (or
// panics and unwinds), the vector stays valid and every element is
// destroyed exactly once. The strong guarantee (the vector is as before the
// call; only its capacity may have grown) holds for push, emplace, insert,
// pop, remove, swap_remove, split_off, extend_from_slice and the
// reservations and shrinking; operations that make a new vector (from_elem,
// from_slice, clone) destroy what they built and leave their source
// untouched; truncate and clear cannot throw, element destructors being
// noexcept. Out of memory is not a throw: it goes to the out-of-memory
// handler, the try_ reservations report it.
#pragma once

#include "alloc/src/alloc/alloc_error.h"
#include "alloc/src/raw_vec/raw_vec.h"
#include "core/src/cxx/bit.h"
#include "core/src/cxx/new.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/cxx/utility.h"
#include "core/src/fmt/builders.h"
#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/macros/hardened.h"
#include "core/src/marker/relocate.h"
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

// One element built aside, in storage of its own, to be relocated into a
// vector once the vector has made room; destroyed if that never happens.
template <class T> class Aside {
public:
  template <class... Args>
  explicit Aside(Args &&...args) : value(static_cast<Args &&>(args)...) {}
  Aside(const Aside &) = delete;
  Aside &operator=(const Aside &) = delete;
  ~Aside() {
    if (live)
      value.~T();
  }
  // Moves the bytes to `to`, raw storage; T is trivially relocatable.
  void relocate_to(T *to) {
    __builtin_memcpy(static_cast<void *>(to), static_cast<void *>(&value),
                     sizeof(T));
    live = false;
  }

private:
  union {
    T value;
  };
  bool live = true;
};

// The elements constructed so far at the start of a raw range, destroyed
// unless the range is released: the rollback of a copy loop that throws.
template <class T> class PartialRange {
public:
  explicit PartialRange(T *start) : first(start), count(0) {}
  PartialRange(const PartialRange &) = delete;
  PartialRange &operator=(const PartialRange &) = delete;
  ~PartialRange() {
    for (usize i = 0; i < count; ++i)
      first[i].~T();
  }
  template <class... Args> void construct_next(Args &&...args) {
    ::new (static_cast<void *>(first + count)) T(static_cast<Args &&>(args)...);
    ++count;
  }
  // Hands the constructed elements over; returns their number.
  usize release() {
    usize n = count;
    count = 0;
    return n;
  }

private:
  T *first;
  usize count;
};
} // namespace detail

template <class T> class Vec {
  static_assert(cxx::is_object_v<T> && !cxx::is_const_v<T> &&
                    !cxx::is_volatile_v<T> && !cxx::is_array_v<T>,
                "Vec holds non-const, non-array object types");
  static_assert(cxx::is_nothrow_destructible_v<T>);
  static_assert(NothrowRelocatable<T>,
                "Vec<T> relocates its elements when it grows or shifts them: "
                "T must be trivially relocatable (trivially copyable, or "
                "opted in with TRIVIALLY_RELOCATABLE, see "
                "core/src/marker/relocate.h) or have a noexcept move "
                "constructor");

  using Buf = raw_vec::RawVec<T>;

public:
  using value_type = T;
  // The vector owns its block through a pointer; moving its bytes moves it.
  static constexpr bool TRIVIALLY_RELOCATABLE = true;

  // The empty vector; allocates nothing.
  Vec() : buf(), length(0) {}
  Vec(Vec &&other) noexcept
      : buf(static_cast<Buf &&>(other.buf)), length(other.length) {
    other.length = 0;
  }
  Vec &operator=(Vec &&other) noexcept {
    if (this != &other) {
      clear();
      buf = static_cast<Buf &&>(other.buf);
      length = other.length;
      other.length = 0;
    }
    return *this;
  }
  // Copies are explicit: see clone().
  Vec(const Vec &) = delete;
  Vec &operator=(const Vec &) = delete;
  [[gnu::always_inline]] ~Vec() { destroy_range(0, length); }

  // An empty vector with room for exactly `capacity` elements. Panics with
  // "capacity overflow" when the byte size is too large; running out of
  // memory goes to the out-of-memory handler.
  [[nodiscard]] static Vec with_capacity(usize capacity) {
    return Vec(Buf::with_capacity(capacity), 0);
  }
  [[nodiscard]] static Result<Vec, TryReserveError>
  try_with_capacity(usize capacity) {
    auto r = Buf::try_with_capacity(capacity);
    if (r.is_err())
      return Err(cxx::move(r).take_error());
    return Ok(Vec(cxx::move(r).take_value(), 0));
  }
  // `count` copies of `value`. A throwing copy destroys the copies made.
  [[nodiscard]] static Vec
  from_elem(const T &value,
            usize count) requires cxx::is_copy_constructible_v<T> {
    Vec out = with_capacity(count);
    for (usize i = 0; i < count; ++i)
      out.push_unchecked(value);
    return out;
  }
  // A copy of every element of `items`. A throwing copy destroys the copies
  // made.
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
    return Vec(Buf::from_raw_parts(ptr, capacity), length);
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

  // Appends one element, growing the buffer when it is full. `value` may be
  // an element of this vector.
  //
  // The length is read once and stored once: an element store may alias
  // any object when T is a byte type, so a store before re-reading `length`
  // would force a reload on every append.
  void push(const T &value) requires cxx::is_copy_constructible_v<T> {
    usize len = length;
    if (VELK_UNLIKELY(len == buf.capacity())) {
      (void)grow_and_emplace(value);
      return;
    }
    ::new (static_cast<void *>(buf.ptr() + len)) T(value);
    length = len + 1;
  }
  void push(T &&value) {
    usize len = length;
    if (VELK_UNLIKELY(len == buf.capacity())) {
      (void)grow_and_emplace(static_cast<T &&>(value));
      return;
    }
    ::new (static_cast<void *>(buf.ptr() + len)) T(static_cast<T &&>(value));
    length = len + 1;
  }
  // Builds an element in place at the end and returns it.
  template <class... Args>
  requires cxx::is_constructible_v<T, Args &&...> T &emplace(Args &&...args) {
    usize len = length;
    if (VELK_UNLIKELY(len == buf.capacity()))
      return grow_and_emplace(static_cast<Args &&>(args)...);
    T *slot = ::new (static_cast<void *>(buf.ptr() + len))
        T(static_cast<Args &&>(args)...);
    length = len + 1;
    return *slot;
  }

  // Removes and returns the last element.
  Option<T> pop() {
    // One named result on every path, so that it is built in place and
    // the element moves exactly once.
    Option<T> out;
    usize len = length;
    if (len == 0)
      return out;
    T *slot = buf.ptr() + (len - 1);
    out.emplace(static_cast<T &&>(*slot));
    slot->~T();
    length = len - 1;
    return out;
  }

  // Inserts `value` at `index`, shifting the later elements up. Panics with
  // "insertion index (is {index}) should be <= len (is {len})" when
  // index > len().
  void
  insert(usize index, T value,
         const core::panic::Location &loc = core::panic::Location::caller()) {
    usize len = length;
    if (VELK_UNLIKELY(index > len))
      detail::insert_assert_failed(index, len, loc);
    if constexpr (Buf::RELOCATES_BYTES) {
      // The only step that can throw comes first.
      detail::Aside<T> aside(static_cast<T &&>(value));
      if (len == buf.capacity())
        buf.grow_one();
      T *at = buf.ptr() + index;
      core::marker::relocate_n(at, len - index, at + 1);
      aside.relocate_to(at);
    } else if (len == buf.capacity()) {
      // Straight into the fresh block: each element moves once.
      Buf fresh = buf.grown(len, 1);
      T *from = buf.ptr();
      T *to = fresh.ptr();
      ::new (static_cast<void *>(to + index)) T(static_cast<T &&>(value));
      core::marker::relocate_n(from, index, to);
      core::marker::relocate_n(from + index, len - index, to + index + 1);
      buf = static_cast<Buf &&>(fresh);
    } else {
      T *at = buf.ptr() + index;
      core::marker::relocate_n(at, len - index, at + 1);
      ::new (static_cast<void *>(at)) T(static_cast<T &&>(value));
    }
    length = len + 1;
  }
  // Removes the element at `index`, shifting the later ones down. Panics
  // with "removal index (is {index}) should be < len (is {len})" when
  // index >= len().
  T remove(usize index,
           const core::panic::Location &loc = core::panic::Location::caller()) {
    usize len = length;
    if (VELK_UNLIKELY(index >= len))
      detail::remove_assert_failed(index, len, loc);
    T *at = buf.ptr() + index;
    T out(static_cast<T &&>(*at));
    at->~T();
    core::marker::relocate_n(at + 1, len - index - 1, at);
    length = len - 1;
    return out;
  }
  // Removes the element at `index`, moving the last element into its place.
  // Panics with "swap_remove index (is {index}) should be < len (is {len})"
  // when index >= len().
  T swap_remove(usize index, const core::panic::Location &loc =
                                 core::panic::Location::caller()) {
    usize len = length;
    if (VELK_UNLIKELY(index >= len))
      detail::swap_remove_assert_failed(index, len, loc);
    T *at = buf.ptr() + index;
    T out(static_cast<T &&>(*at));
    at->~T();
    if (index != len - 1)
      core::marker::relocate_n(buf.ptr() + (len - 1), 1, at);
    length = len - 1;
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
    core::marker::relocate_n(buf.ptr() + at, tail, out.buf.ptr());
    out.length = tail;
    length = at;
    return out;
  }

  // Appends a copy of every element of `items`, which may lie in this
  // vector. A throwing copy destroys the copies made and leaves the length
  // as it was.
  void extend_from_slice(
      Slice<const T> items) requires cxx::is_copy_constructible_v<T> {
    usize n = items.len();
    if (n == 0)
      return;
    usize len = length;
    // Growing may move the block `items` points into: remember its offset.
    usize src = cxx::bit_cast<usize>(items.as_ptr());
    usize base = cxx::bit_cast<usize>(as_ptr());
    bool inside = src >= base && src < base + len * sizeof(T);
    buf.reserve(len, n);
    const T *from =
        inside ? buf.ptr() + (src - base) / sizeof(T) : items.as_ptr();
    if constexpr (cxx::is_trivially_copyable_v<T>) {
      __builtin_memcpy(static_cast<void *>(buf.ptr() + len),
                       static_cast<const void *>(from), n * sizeof(T));
    } else {
      detail::PartialRange<T> copies(buf.ptr() + len);
      for (usize i = 0; i < n; ++i)
        copies.construct_next(from[i]);
      (void)copies.release();
    }
    length = len + n;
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
  // initialised (and drops or owns the rest). The checked tier panics with
  // "unsafe precondition violated: `Vec::set_len` past the capacity" when
  // new_len > capacity().
  void
  set_len(usize new_len,
          const core::panic::Location &loc = core::panic::Location::caller()) {
    VELK_HARDENED_CHECK(new_len <= capacity(),
                        "`Vec::set_len` past the capacity", loc);
    length = new_len;
  }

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
  Vec(Buf &&from, usize len) : buf(static_cast<Buf &&>(from)), length(len) {}

  // Appends when the capacity is known to suffice.
  void push_unchecked(const T &value) {
    ::new (static_cast<void *>(buf.ptr() + length)) T(value);
    ++length;
  }

  // The append of a full vector. The element is built before anything
  // moves (the arguments may refer into this vector), so that a throwing
  // constructor leaves the vector as it was. Inline, like every member
  // that runs in an appending loop: an out-of-line member would take the
  // vector's address and keep it from living in registers.
  template <class... Args> T &grow_and_emplace(Args &&...args) {
    usize len = length;
    if constexpr (Buf::RELOCATES_BYTES) {
      detail::Aside<T> aside(static_cast<Args &&>(args)...);
      buf.grow_one();
      aside.relocate_to(buf.ptr() + len);
    } else {
      Buf fresh = buf.grown(len, 1);
      ::new (static_cast<void *>(fresh.ptr() + len))
          T(static_cast<Args &&>(args)...);
      buf.adopt(static_cast<Buf &&>(fresh), len);
    }
    length = len + 1;
    return buf.ptr()[len];
  }

  void destroy_range(usize from, usize to) {
    if constexpr (!cxx::is_trivially_destructible_v<T>) {
      T *p = buf.ptr();
      for (usize i = from; i < to; ++i)
        p[i].~T();
    }
  }

  Buf buf;
  usize length;
};

} // namespace velk::alloc::vec

namespace velk::core::fmt {
// A list with one entry per element.
template <class T> struct Debug<alloc::vec::Vec<T>> {
  static Result fmt(const alloc::vec::Vec<T> &v, Formatter &f) {
    return f.debug_list().entries(v.as_slice()).finish();
  }
};
} // namespace velk::core::fmt

namespace velk {
using alloc::vec::Vec;
} // namespace velk
