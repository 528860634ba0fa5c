// The growth policy of the buffer core.
#include "alloc/src/raw_vec/raw_vec.h"

#include "core/src/cxx/utility.h"
#include "core/src/panicking.h"

namespace velk::alloc::raw_vec {

using alloc::TryReserveErrorKind;

void handle_error(TryReserveError error) {
  if (error.kind == TryReserveErrorKind::CapacityOverflow)
    capacity_overflow();
  alloc::handle_alloc_error(error.layout);
}

void capacity_overflow(const core::panic::Location &location) {
  core::panicking::panic("capacity overflow", location);
}

Result<Layout, TryReserveError> layout_array(usize capacity, Layout elem) {
  usize bytes;
  if (__builtin_mul_overflow(capacity, elem.stride(), &bytes) ||
      bytes > Layout::max_size_for_align(elem.align()))
    return Err(TryReserveError::capacity_overflow());
  return Ok(Layout::from_size_align_unchecked(bytes, elem.align()));
}

// Tiny buffers waste more in reallocations than they save in memory, so the
// first allocation holds a few elements: a heap block is rarely smaller than
// 8 bytes, and elements above 1 KiB are big enough to start at one.
static usize min_non_zero_cap(usize elem_size) {
  if (elem_size == 1)
    return 8;
  if (elem_size <= 1024)
    return 4;
  return 1;
}

Result<RawVecInner, TryReserveError>
RawVecInner::try_allocate_in(usize capacity, bool zeroed, Layout elem) {
  VELK_TRY_ASSIGN(Layout layout, layout_array(capacity, elem));
  if (layout.size() == 0)
    return Ok(new_in(elem.align()));
  u8 *block = zeroed ? alloc::alloc_zeroed(layout) : alloc::alloc(layout);
  if (block == nullptr)
    return Err(TryReserveError::alloc_error(layout));
  return Ok(RawVecInner(capacity, block));
}

RawVecInner RawVecInner::with_capacity(usize capacity, bool zeroed,
                                       Layout elem) {
  auto r = try_allocate_in(capacity, zeroed, elem);
  if (r.is_err())
    handle_error(cxx::move(r).take_error());
  return cxx::move(r).take_value();
}

// The growth steps proper. The members of RawVecInner are exported, so a
// call from one to another goes through an interposable symbol and is never
// inlined; these internal bodies are, which keeps a growth step one call
// deep with its intermediate results in registers.

// The old block is described by the stride, like every other layout of this
// buffer, so a reallocation copies whole elements even when the element size
// is not a multiple of its alignment.
[[gnu::always_inline]] static inline Result<u8 *, TryReserveError>
grow_block(const RawVecInner &buf, usize new_cap, Layout elem) {
  usize stride = elem.stride();
  usize new_size;
  if (__builtin_mul_overflow(new_cap, stride, &new_size) ||
      new_size > Layout::max_size_for_align(elem.align()))
    return Err(TryReserveError::capacity_overflow());
  u8 *block;
  // Growth only enlarges, so a current block implies a non-zero new size.
  if (elem.size() != 0 && buf.capacity(elem.size()) != 0) {
    // The product was checked when the block was allocated.
    block =
        alloc::realloc(buf.as_ptr(),
                       Layout::from_size_align_unchecked(
                           buf.capacity(elem.size()) * stride, elem.align()),
                       new_size);
  } else if (new_size == 0) {
    return Ok(alloc::dangling(elem.align()));
  } else {
    block =
        alloc::alloc(Layout::from_size_align_unchecked(new_size, elem.align()));
  }
  if (VELK_UNLIKELY(block == nullptr))
    return Err(TryReserveError::alloc_error(
        Layout::from_size_align_unchecked(new_size, elem.align())));
  return Ok(block);
}

[[gnu::always_inline]] static inline Result<usize, TryReserveError>
amortized_capacity(const RawVecInner &buf, usize len, usize additional,
                   Layout elem) {
  // Zero-size elements have unbounded capacity; needing more means the
  // length itself overflowed.
  if (elem.size() == 0)
    return Err(TryReserveError::capacity_overflow());
  usize required;
  if (__builtin_add_overflow(len, additional, &required))
    return Err(TryReserveError::capacity_overflow());
  // cap * stride fits a signed word, so doubling cannot wrap.
  usize new_cap = buf.capacity(elem.size()) * 2;
  if (required > new_cap)
    new_cap = required;
  usize min_cap = min_non_zero_cap(elem.size());
  if (min_cap > new_cap)
    new_cap = min_cap;
  return Ok(new_cap);
}

[[gnu::always_inline]] static inline Result<Unit, TryReserveError>
grow_amortized_in(RawVecInner &buf, usize len, usize additional, Layout elem) {
  VELK_TRY_ASSIGN(usize new_cap,
                  amortized_capacity(buf, len, additional, elem));
  VELK_TRY_ASSIGN(u8 * block, grow_block(buf, new_cap, elem));
  buf = RawVecInner::from_raw_parts(block, new_cap);
  return Ok();
}

static Result<Unit, TryReserveError>
grow_exact_in(RawVecInner &buf, usize len, usize additional, Layout elem) {
  if (elem.size() == 0)
    return Err(TryReserveError::capacity_overflow());
  usize new_cap;
  if (__builtin_add_overflow(len, additional, &new_cap))
    return Err(TryReserveError::capacity_overflow());
  VELK_TRY_ASSIGN(u8 * block, grow_block(buf, new_cap, elem));
  buf = RawVecInner::from_raw_parts(block, new_cap);
  return Ok();
}

Option<RawVecInner::Allocation> RawVecInner::current_memory(Layout elem) const {
  if (elem.size() == 0 || cap == 0)
    return None;
  // The product was checked when the block was allocated.
  return Some(Allocation{ptr, Layout::from_size_align_unchecked(
                                  cap * elem.stride(), elem.align())});
}

void RawVecInner::grow_one(Layout elem) {
  auto r = grow_amortized_in(*this, cap, 1, elem);
  if (r.is_err())
    handle_error(cxx::move(r).take_error());
}

void RawVecInner::do_reserve_and_handle(usize len, usize additional,
                                        Layout elem) {
  auto r = grow_amortized_in(*this, len, additional, elem);
  if (r.is_err())
    handle_error(cxx::move(r).take_error());
}

Result<Unit, TryReserveError>
RawVecInner::try_reserve(usize len, usize additional, Layout elem) {
  if (!needs_to_grow(len, additional, elem.size()))
    return Ok();
  return grow_amortized_in(*this, len, additional, elem);
}

void RawVecInner::reserve_exact(usize len, usize additional, Layout elem) {
  auto r = try_reserve_exact(len, additional, elem);
  if (r.is_err())
    handle_error(cxx::move(r).take_error());
}

Result<Unit, TryReserveError>
RawVecInner::try_reserve_exact(usize len, usize additional, Layout elem) {
  if (!needs_to_grow(len, additional, elem.size()))
    return Ok();
  return grow_exact_in(*this, len, additional, elem);
}

Result<usize, TryReserveError>
RawVecInner::grown_capacity(usize len, usize additional, Layout elem) const {
  return amortized_capacity(*this, len, additional, elem);
}

void RawVecInner::shrink_to_fit(usize new_cap, Layout elem) {
  auto r = shrink(new_cap, elem);
  if (r.is_err())
    handle_error(cxx::move(r).take_error());
}

Result<Unit, TryReserveError> RawVecInner::shrink(usize new_cap, Layout elem) {
  if (new_cap > capacity(elem.size()))
    core::panicking::panic("Tried to shrink to a larger capacity");
  if (new_cap == cap)
    return Ok();
  Option<Allocation> current = current_memory(elem);
  if (current.is_none())
    return Ok();
  if (new_cap == 0) {
    alloc::dealloc(current->ptr, current->layout);
    *this = new_in(elem.align());
    return Ok();
  }
  // Smaller than the current block, so the product cannot overflow.
  Layout new_layout =
      Layout::from_size_align_unchecked(new_cap * elem.stride(), elem.align());
  u8 *block = alloc::realloc(current->ptr, current->layout, new_layout.size());
  if (block == nullptr)
    return Err(TryReserveError::alloc_error(new_layout));
  ptr = block;
  cap = new_cap;
  return Ok();
}

void RawVecInner::deallocate(Layout elem) {
  if (elem.size() != 0 && cap != 0)
    alloc::dealloc(ptr, Layout::from_size_align_unchecked(cap * elem.stride(),
                                                          elem.align()));
}

} // namespace velk::alloc::raw_vec
