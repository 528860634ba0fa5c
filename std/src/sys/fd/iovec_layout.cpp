// The views of std/src/io/io_slice.h are handed to readv and writev as
// arrays of iovec: their layout must be the platform's.
#include <cstddef>
#include <sys/uio.h>

#include "std/src/io/io_slice.h"

namespace velk::std::sys::fd {

// A friend of both views, so that it may name their fields.
struct IovecLayout {
  template <class V> static constexpr bool matches() {
    return sizeof(V) == sizeof(iovec) && alignof(V) == alignof(iovec) &&
           offsetof(V, base) == offsetof(iovec, iov_base) &&
           offsetof(V, length) == offsetof(iovec, iov_len) &&
           sizeof(V::length) == sizeof(iovec::iov_len);
  }
};

static_assert(IovecLayout::matches<std::io::IoSlice>());
static_assert(IovecLayout::matches<std::io::IoSliceMut>());

} // namespace velk::std::sys::fd
