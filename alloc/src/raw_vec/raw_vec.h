// The growable-buffer core under every vector, string and byte buffer: a
// capacity and a pointer, and the growth policy.
//
// `RawVecInner` is the type-independent engine compiled once; every
// operation receives the element layout. `RawVec<T>` is the typed owner on
// top of it. Neither tracks a length or constructs elements: that is the
// caller's job (see `Vec`).
//
//   RawVec<u32> buf;                 // capacity 0, nothing allocated
//   buf.reserve(0, 10);              // capacity >= 10
//   buf.ptr()[0] = 7;
//
// Growth doubles the capacity, but never below what is required nor below a
// minimum that depends on the element size (8 for bytes, 4 up to 1024 bytes,
// 1 above), so n single appends cause about log2(n) reallocations.
//
// `RawVecInner` moves bytes: it reallocates its block in place. `RawVec<T>`
// does so only for a trivially relocatable T (core/src/marker/relocate.h);
// for any other T it allocates a fresh block, moves the live elements into
// it one by one with T's noexcept move constructor, and frees the old one,
// so its growth and shrinking take the number of live elements. Either way
// a failed reservation leaves the buffer and its elements as they were.
#pragma once

#include "alloc/src/alloc/alloc_error.h"
#include "alloc/src/alloc/global.h"
#include "alloc/src/alloc/layout.h"
#include "core/src/cxx/limits.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/cxx/utility.h"
#include "core/src/macros/attributes.h"
#include "core/src/marker/relocate.h"
#include "core/src/option.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/result.h"

namespace velk::alloc::raw_vec {

using alloc::Layout;
using alloc::TryReserveError;

// Ends a failed infallible reservation: a capacity overflow panics through
// capacity_overflow, an allocation error goes to handle_alloc_error.
[[noreturn]] VELK_EXPORT void handle_error(TryReserveError error);

// Panics with "capacity overflow".
[[noreturn]] void capacity_overflow(
    const core::panic::Location &location = core::panic::Location::caller());

// The layout of `capacity` elements of `elem`: (capacity * stride, align).
// A product that overflows or exceeds the largest valid size is a capacity
// overflow.
[[nodiscard]] Result<Layout, TryReserveError> layout_array(usize capacity,
                                                           Layout elem);

// A buffer of `cap` elements at `ptr`, two machine words. With cap == 0, or
// for zero-size elements, nothing is allocated and `ptr` holds the element
// alignment itself. Otherwise `ptr` came from __velk_alloc/__velk_realloc with
// layout_array(cap, elem). A plain record: the owner decides when to call
// deallocate.
class VELK_EXPORT RawVecInner {
public:
  // The empty buffer for elements of alignment `align`.
  [[nodiscard]] static RawVecInner new_in(usize align) {
    return RawVecInner(0, alloc::dangling(align));
  }

  // A buffer of exactly `capacity` elements, zero-filled when `zeroed`.
  // Zero bytes give the empty buffer without calling the allocator.
  [[nodiscard]] static Result<RawVecInner, TryReserveError>
  try_allocate_in(usize capacity, bool zeroed, Layout elem);
  // As try_allocate_in; errors go to handle_error.
  [[nodiscard]] static RawVecInner with_capacity(usize capacity, bool zeroed,
                                                 Layout elem);

  // Adopts a block; the caller guarantees the invariant above.
  [[nodiscard]] static RawVecInner from_raw_parts(u8 *ptr, usize cap) {
    return RawVecInner(cap, ptr);
  }

  // The capacity in elements; unbounded for zero-size elements.
  [[nodiscard]] usize capacity(usize elem_size) const {
    return elem_size == 0 ? cxx::numeric_limits<usize>::max() : cap;
  }
  [[nodiscard]] u8 *as_ptr() const { return ptr; }

  // Makes room for one more element after `cap` ones (the buffer is full).
  void grow_one(Layout elem);

  // Ensures capacity - len >= additional, growing amortised when needed.
  void reserve(usize len, usize additional, Layout elem) {
    if (VELK_UNLIKELY(needs_to_grow(len, additional, elem.size())))
      do_reserve_and_handle(len, additional, elem);
  }
  // The out-of-line half of reserve; errors go to handle_error.
  [[gnu::noinline]] void do_reserve_and_handle(usize len, usize additional,
                                               Layout elem);
  // As reserve, returning the error; the buffer is unchanged on failure.
  [[nodiscard]] Result<Unit, TryReserveError>
  try_reserve(usize len, usize additional, Layout elem);

  // Ensures capacity - len >= additional; when growing, the new capacity is
  // exactly len + additional.
  void reserve_exact(usize len, usize additional, Layout elem);
  [[nodiscard]] Result<Unit, TryReserveError>
  try_reserve_exact(usize len, usize additional, Layout elem);

  // The capacity amortised growth picks for room for `additional` elements
  // after `len` ones: double the current one, but at least len + additional
  // and at least the minimum for the element size. Fails with a capacity
  // overflow when len + additional overflows. Leaves the buffer untouched,
  // for owners that move their elements into a fresh block themselves.
  [[nodiscard]] Result<usize, TryReserveError>
  grown_capacity(usize len, usize additional, Layout elem) const;

  // Reduces the capacity to `new_cap` (at most the current capacity),
  // freeing the block when new_cap is 0. Errors go to handle_error.
  void shrink_to_fit(usize new_cap, Layout elem);
  [[nodiscard]] Result<Unit, TryReserveError> shrink(usize new_cap,
                                                     Layout elem);

  // Frees the block, if the buffer holds one. The buffer must not be used
  // afterwards except to be overwritten.
  void deallocate(Layout elem);

  // The block and its layout, when the buffer holds one.
  struct Allocation {
    u8 *ptr;
    Layout layout;
  };
  [[nodiscard]] Option<Allocation> current_memory(Layout elem) const;

private:
  RawVecInner(usize capacity, u8 *block) : cap(capacity), ptr(block) {}

  [[nodiscard]] bool needs_to_grow(usize len, usize additional,
                                   usize elem_size) const {
    return additional > capacity(elem_size) - len;
  }

  usize cap;
  u8 *ptr;
};

static_assert(sizeof(RawVecInner) == 2 * sizeof(usize));

// The typed owner of a RawVecInner: frees the block when destroyed. Moving
// leaves the source empty. Elements are neither constructed nor destroyed,
// except that growing and shrinking relocate the first `len` of them (the
// live ones, which the caller names) into the new block.
template <class T> class RawVec {
  static_assert(cxx::is_object_v<T> && !cxx::is_const_v<T> &&
                    !cxx::is_volatile_v<T>,
                "RawVec holds non-const object types");

public:
  // A function, not a static member: the layout is passed by reference to
  // the out-of-line growth paths, and a static member of a class template
  // odr-used that way becomes a symbol the dynamic linker unifies across
  // objects, which keeps a shared object that uses a vector from unloading.
  [[nodiscard]] static constexpr Layout elem() { return Layout::of<T>(); }
  // Whether growth may reallocate the block in place, moving bytes.
  static constexpr bool RELOCATES_BYTES = TriviallyRelocatable<T>;

  // A container that owns such a buffer owns a pointer to elsewhere only.
  static constexpr bool TRIVIALLY_RELOCATABLE = true;

  RawVec() : inner(RawVecInner::new_in(alignof(T))) {}
  RawVec(RawVec &&other) noexcept : inner(other.inner) {
    other.inner = RawVecInner::new_in(alignof(T));
  }
  RawVec &operator=(RawVec &&other) noexcept {
    if (this != &other) {
      free_block();
      inner = other.inner;
      other.inner = RawVecInner::new_in(alignof(T));
    }
    return *this;
  }
  RawVec(const RawVec &) = delete;
  RawVec &operator=(const RawVec &) = delete;
  [[gnu::always_inline]] ~RawVec() { free_block(); }

  [[nodiscard]] static RawVec with_capacity(usize capacity) {
    return RawVec(RawVecInner::with_capacity(capacity, false, elem()));
  }
  [[nodiscard]] static RawVec with_capacity_zeroed(usize capacity) {
    return RawVec(RawVecInner::with_capacity(capacity, true, elem()));
  }
  [[nodiscard]] static Result<RawVec, TryReserveError>
  try_with_capacity(usize capacity) {
    auto r = RawVecInner::try_allocate_in(capacity, false, elem());
    if (r.is_err())
      return Err(cxx::move(r).take_error());
    return Ok(RawVec(cxx::move(r).take_value()));
  }
  // Adopts `cap` elements at `ptr`, which came from this allocator with
  // layout_array(cap, elem()) (or is the empty buffer's pointer when cap is 0).
  [[nodiscard]] static RawVec from_raw_parts(T *ptr, usize cap) {
    return RawVec(RawVecInner::from_raw_parts(
        static_cast<u8 *>(static_cast<void *>(ptr)), cap));
  }

  [[nodiscard]] T *ptr() const {
    return static_cast<T *>(static_cast<void *>(inner.as_ptr()));
  }
  [[nodiscard]] usize capacity() const { return inner.capacity(sizeof(T)); }

  // Makes room for one more element; the buffer is full (all capacity()
  // elements are live).
  void grow_one() {
    if constexpr (RELOCATES_BYTES) {
      RawVecInner engine = inner;
      engine.grow_one(elem());
      inner = engine;
    } else
      adopt(grown(capacity(), 1), capacity());
  }
  // Ensures capacity() - len >= additional, growing amortised.
  void reserve(usize len, usize additional) {
    if (VELK_LIKELY(additional <= capacity() - len))
      return;
    if constexpr (RELOCATES_BYTES) {
      RawVecInner engine = inner;
      engine.do_reserve_and_handle(len, additional, elem());
      inner = engine;
    } else {
      adopt(grown(len, additional), len);
    }
  }
  [[nodiscard]] Result<Unit, TryReserveError> try_reserve(usize len,
                                                          usize additional) {
    if (additional <= capacity() - len)
      return Ok();
    RawVecInner engine = inner;
    if constexpr (RELOCATES_BYTES) {
      auto r = engine.try_reserve(len, additional, elem());
      inner = engine;
      return r;
    } else {
      VELK_TRY_ASSIGN(usize new_cap,
                      engine.grown_capacity(len, additional, elem()));
      return try_move_to(new_cap, len);
    }
  }
  // Ensures capacity() - len >= additional; when growing, the capacity
  // becomes exactly len + additional.
  void reserve_exact(usize len, usize additional) {
    if constexpr (RELOCATES_BYTES) {
      RawVecInner engine = inner;
      engine.reserve_exact(len, additional, elem());
      inner = engine;
    } else {
      auto r = try_reserve_exact(len, additional);
      if (r.is_err())
        handle_error(r.take_error());
    }
  }
  [[nodiscard]] Result<Unit, TryReserveError>
  try_reserve_exact(usize len, usize additional) {
    if constexpr (RELOCATES_BYTES) {
      RawVecInner engine = inner;
      auto r = engine.try_reserve_exact(len, additional, elem());
      inner = engine;
      return r;
    } else {
      if (additional <= capacity() - len)
        return Ok();
      usize new_cap;
      if (__builtin_add_overflow(len, additional, &new_cap))
        return Err(TryReserveError::capacity_overflow());
      return try_move_to(new_cap, len);
    }
  }
  // Reduces the capacity to `new_cap`, at most capacity(); the first
  // new_cap elements are the live ones. Frees the block when new_cap is 0.
  void shrink_to_fit(usize new_cap) {
    if constexpr (!RELOCATES_BYTES) {
      if (new_cap < capacity()) {
        auto r = try_move_to(new_cap, new_cap);
        if (r.is_err())
          handle_error(r.take_error());
        return;
      }
    }
    // Also the panic for a new_cap above the capacity.
    RawVecInner engine = inner;
    engine.shrink_to_fit(new_cap, elem());
    inner = engine;
  }

  // An empty buffer with the capacity amortised growth from this one would
  // pick for `additional` elements after `len`; this one is untouched.
  // Errors go to handle_error.
  [[nodiscard]] RawVec grown(usize len, usize additional) const {
    RawVecInner engine = inner;
    auto cap = engine.grown_capacity(len, additional, elem());
    if (cap.is_err())
      handle_error(cap.take_error());
    return with_capacity(cap.take_value());
  }
  // Takes over the block of `fresh`, which has room for at least `len`
  // elements, relocating the first `len` elements of this buffer into it;
  // frees this buffer's block.
  void adopt(RawVec &&fresh, usize len) noexcept {
    core::marker::relocate_n(ptr(), len, fresh.ptr());
    *this = static_cast<RawVec &&>(fresh);
  }

  // Gives up ownership of the block, leaving this buffer empty.
  [[nodiscard]] RawVecInner release() {
    RawVecInner out = inner;
    inner = RawVecInner::new_in(alignof(T));
    return out;
  }

private:
  explicit RawVec(RawVecInner from) : inner(from) {}

  // Frees the block in line: an empty or moved-from buffer (every temporary
  // of a move) costs no call, and a block goes straight to the entry point.
  // The product was checked when the block was allocated. Always in line,
  // in the cleanup that unwinding runs too: a call there would take the
  // buffer's address, and a vector whose address is taken lives in memory,
  // where every byte stored into its block may overwrite its pointer and
  // length and makes the append loop reload them.
  [[gnu::always_inline]] void free_block() {
    usize cap = capacity();
    if (cap != 0)
      alloc::dealloc(inner.as_ptr(),
                     Layout::from_size_align_unchecked(cap * elem().stride(),
                                                       elem().align()));
  }

  // Moves the first `len` elements into a fresh block of exactly `new_cap`
  // elements; on failure nothing changes.
  [[nodiscard]] Result<Unit, TryReserveError> try_move_to(usize new_cap,
                                                          usize len) {
    VELK_TRY_ASSIGN(RawVecInner block,
                    RawVecInner::try_allocate_in(new_cap, false, elem()));
    adopt(RawVec(block), len);
    return Ok();
  }

  // The engine's out-of-line members run on a copy (`engine` above), never
  // on this member: the owner's address then does not escape, so a vector
  // local to a loop can keep its pointer, length and capacity in
  // registers. Element stores of a byte type may alias any memory, and an
  // owner in memory would be reloaded after every one of them.
  RawVecInner inner;
};

} // namespace velk::alloc::raw_vec
