// The per-thread fallback list of thread-local destructors.
#include "std/src/sys/thread_local/destructors/list.h"

#include "alloc/src/alloc/layout.h"
#include "alloc/src/raw_vec/raw_vec.h"
#include "core/src/cell/borrow_panic.h"
#include "core/src/cxx/bit.h"
#include "std/src/sys/fatal/fatal.h"
#include "std/src/sys/thread_local/guard/key.h"

namespace velk::std::sys::thread_local_::destructors::list {

namespace {
struct Entry {
  void *data;
  Destructor destructor;
};
} // namespace

static constexpr isize UNBORROWED = 0;
static constexpr isize BORROWED = -1;

// A borrow flag and a vector of entries, kept as plain words so that the
// thread-local has a constant initial value and no destructor of its own.
// `ptr` is null while nothing is allocated.
struct Dtors {
  isize borrow;
  Entry *ptr;
  usize cap;
  usize len;
};

static constinit thread_local Dtors DTORS = {UNBORROWED, nullptr, 0, 0};

static constexpr alloc::alloc::Layout ENTRY = alloc::alloc::Layout::of<Entry>();

static alloc::raw_vec::RawVecInner as_raw_vec(const Dtors &d) {
  if (d.ptr == nullptr)
    return alloc::raw_vec::RawVecInner::new_in(ENTRY.align());
  return alloc::raw_vec::RawVecInner::from_raw_parts(cxx::bit_cast<u8 *>(d.ptr),
                                                     d.cap);
}

static void push(Dtors &d, Entry entry) {
  if (d.len == d.cap) {
    alloc::raw_vec::RawVecInner raw = as_raw_vec(d);
    raw.grow_one(ENTRY);
    d.ptr = cxx::bit_cast<Entry *>(raw.as_ptr());
    d.cap = raw.capacity(ENTRY.size());
  }
  d.ptr[d.len++] = entry;
}

void register_(void *data, Destructor destructor) {
  Dtors &d = DTORS;
  if (d.borrow != UNBORROWED)
    fatal::fatal_runtime_error(
        "the global allocator may not use TLS with destructors");
  d.borrow = BORROWED;
  guard::key::enable();
  push(d, Entry{data, destructor});
  d.borrow = UNBORROWED;
}

void run() {
  Dtors &d = DTORS;
  for (;;) {
    if (d.borrow != UNBORROWED)
      core::cell::panic_already_borrowed();
    if (d.len == 0)
      break;
    // The list is free again while the destructor runs, so that it can
    // register further destructors; they run in this same loop.
    Entry entry = d.ptr[--d.len];
    entry.destructor(entry.data);
  }
  if (d.ptr != nullptr) {
    alloc::raw_vec::RawVecInner raw = as_raw_vec(d);
    raw.deallocate(ENTRY);
  }
  d.ptr = nullptr;
  d.cap = 0;
}

usize pending() { return DTORS.len; }

void detail::set_borrowed_for_tests(bool borrowed) {
  DTORS.borrow = borrowed ? BORROWED : UNBORROWED;
}

} // namespace velk::std::sys::thread_local_::destructors::list
