// The read-ahead region of a buffered reader.
#include "std/src/io/buffered/buffer.h"

namespace velk::std::io::buffered {

Result<Buffer> Buffer::try_with_capacity(usize capacity) {
  auto block = alloc::vec::Vec<u8>::try_with_capacity(capacity);
  // The vector's own error is dropped; callers see only this kind.
  if (block.is_err())
    return Err(Error(ErrorKind::OutOfMemory));
  return Ok(Buffer(static_cast<decltype(block) &&>(block).take_value()));
}

void Buffer::backshift() {
  u8 *front = block.as_mut_ptr();
  const usize live = filled_ - pos_;
  // The ranges can overlap: with pos_ 2 and filled_ 10, eight bytes move down by two.
  if (pos_ != 0 && live != 0)
    __builtin_memmove(front, front + pos_, live);
  // initialized_ stays as it is, since the move unwrites nothing.
  filled_ = live;
  pos_ = 0;
}

} // namespace velk::std::io::buffered
