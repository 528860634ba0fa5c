// `Buffer`: the read-ahead region of a buffered reader, a heap block of
// fixed capacity with the counters that say which of its bytes hold data
// and which were ever written.
//
//   Buffer b = Buffer::with_capacity(8192);
//   VELK_TRY_ASSIGN(Slice<const u8> ready, b.fill_buf(inner));
//   ... use a prefix of `ready` ...
//   b.consume(used);
//
// Invariant: pos <= filled <= initialized <= capacity. Bytes from pos to
// filled are data not yet handed out; bytes below initialized have been
// written at least once, so a reader given the block needs no zeroing of
// them before it writes.
#pragma once

#include "alloc/src/vec/vec.h"
#include "core/src/io/borrowed_buf.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "std/src/io/error.h"

namespace velk::std::io::buffered {

class Buffer {
public:
  // A block of `capacity` uninitialised bytes (no allocation for 0).
  [[nodiscard]] static Buffer with_capacity(usize capacity) {
    return Buffer(velk::alloc::vec::Vec<u8>::with_capacity(capacity));
  }
  // Like with_capacity, but the allocation failure is an error (kind
  // OutOfMemory) instead of the out-of-memory handler.
  [[nodiscard]] static Result<Buffer> try_with_capacity(usize capacity);

  Buffer(Buffer &&other) noexcept
      : block(static_cast<velk::alloc::vec::Vec<u8> &&>(other.block)),
        pos_(other.pos_), filled_(other.filled_),
        initialized_(other.initialized_) {
    other.pos_ = other.filled_ = other.initialized_ = 0;
  }
  Buffer(const Buffer &) = delete;
  Buffer &operator=(const Buffer &) = delete;
  Buffer &operator=(Buffer &&) = delete;

  // The data not yet handed out.
  [[nodiscard]] Slice<const u8> buffer() const {
    return Slice<const u8>(block.as_ptr() + pos_, filled_ - pos_);
  }
  [[nodiscard]] usize capacity() const { return block.capacity(); }
  [[nodiscard]] usize pos() const { return pos_; }
  [[nodiscard]] usize filled() const { return filled_; }
  [[nodiscard]] usize initialized() const { return initialized_; }

  // Drops the buffered data.
  void discard_buffer() { pos_ = filled_ = 0; }
  // Hands out `amt` more bytes; never beyond `filled`.
  void consume(usize amt) {
    pos_ = amt < filled_ - pos_ ? pos_ + amt : filled_;
  }
  // Takes back up to `amt` bytes handed out, never before the start.
  void unconsume(usize amt) { pos_ = amt < pos_ ? pos_ - amt : 0; }
  // Moves the data not yet handed out to the front of the block.
  void backshift();

  // The buffered data, refilled by one `read_buf` of `reader` into the whole
  // block when it is empty (an empty result means the end of the stream).
  // On a read error the error is returned, and the buffer holds what that
  // read delivered before failing (nothing, for most readers): a caller that
  // retries an `Interrupted` fill finds those bytes first.
  template <class R> [[nodiscard]] Result<Slice<const u8>> fill_buf(R &reader) {
    if (pos_ < filled_)
      return Ok(buffer());
    core::io::BorrowedBuf region =
        core::io::BorrowedBuf::uninit(block.as_mut_ptr(), block.capacity());
    region.set_init(initialized_);
    Result<Unit> r = reader.read_buf(region.unfilled());
    initialized_ = region.init_len();
    pos_ = 0;
    filled_ = region.len();
    if (r.is_err())
      return Err(static_cast<Result<Unit> &&>(r).take_error());
    return Ok(buffer());
  }

private:
  explicit Buffer(velk::alloc::vec::Vec<u8> b)
      : block(static_cast<velk::alloc::vec::Vec<u8> &&>(b)), pos_(0),
        filled_(0), initialized_(0) {}

  // Length 0 always: only its capacity is used, as raw bytes.
  velk::alloc::vec::Vec<u8> block;
  usize pos_;
  usize filled_;
  usize initialized_;
};

} // namespace velk::std::io::buffered
