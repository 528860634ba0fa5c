// A fresh heap block that is freed again unless its construction completes:
// the rollback for building an object in new memory when its constructor
// throws or panics.
//
//   void* place = alloc::exchange_malloc(size, align);
//   alloc::BlockGuard guard(place, Layout::from_size_align_unchecked(size,
//   align)); T* value = ::new (place) T(args...); // a throw frees the block
//   guard.release();                     // the object owns it now
#pragma once

#include "alloc/src/alloc/global.h"
#include "alloc/src/alloc/layout.h"

namespace velk::alloc::alloc {

class BlockGuard {
public:
  // Guards `block`, allocated with `layout`; a zero-size layout stands for
  // no allocation and is never freed.
  BlockGuard(void *block, Layout block_layout)
      : ptr(block), layout(block_layout) {}
  BlockGuard(const BlockGuard &) = delete;
  BlockGuard &operator=(const BlockGuard &) = delete;
  ~BlockGuard() {
    if (ptr != nullptr && layout.size() != 0)
      alloc::dealloc(ptr, layout);
  }

  // The block now belongs to the object built in it.
  void release() { ptr = nullptr; }

private:
  void *ptr;
  Layout layout;
};

} // namespace velk::alloc::alloc
