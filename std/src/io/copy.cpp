// The copy loops behind io::copy.
#include "std/src/io/copy.h"

namespace velk::std::io {

Result<u64> stack_buffer_copy(DynRead r, DynWrite w) {
  u8 storage[DEFAULT_BUF_SIZE];
  BorrowedBuf buf = BorrowedBuf::uninit(storage, DEFAULT_BUF_SIZE);
  u64 total = 0;
  for (;;) {
    buf.clear();
    Result<Unit> got = r.read_buf(buf.unfilled());
    // A read may deliver bytes and then fail (a signal after part of the
    // transfer): those bytes are the reader's all the same, and go to the
    // writer before the error is looked at.
    const usize n = buf.len();
    if (n != 0) {
      VELK_TRY(w.write_all(buf.filled_bytes()));
      total += n;
    }
    if (got.is_err()) {
      if (got.error_ref().is_interrupted())
        continue;
      return Err(static_cast<Result<Unit> &&>(got).take_error());
    }
    if (n == 0)
      return Ok(total);
  }
}

Result<u64> copy_into_vec(DynRead r, ByteVec &v) {
  u64 total = 0;
  for (;;) {
    // Grows before the vector is full: 5000 spare bytes already trigger it, so a read is offered
    // at least 8192.
    if (v.capacity() - v.len() < DEFAULT_BUF_SIZE)
      v.reserve(DEFAULT_BUF_SIZE);
    const usize len = v.len();
    BorrowedBuf buf =
        BorrowedBuf::uninit(v.as_mut_ptr() + len, v.capacity() - len);
    Result<Unit> got = r.read_buf(buf.unfilled());
    // Set before the error check, so bytes that came with an error stay and a retry continues
    // behind them.
    v.set_len(len + buf.len());
    total += buf.len();
    if (got.is_err()) {
      if (got.error_ref().is_interrupted())
        continue;
      return Err(static_cast<Result<Unit> &&>(got).take_error());
    }
    if (buf.len() == 0)
      return Ok(total);
  }
}

Result<KernelCopied> kernel_copy_chain(const kernel_copy::CopyParams &reader,
                                       const kernel_copy::CopyParams &writer) {
  using Kind = kernel_copy::CopyResult::Kind;
  u64 total = 0;
  for (;;) {
    kernel_copy::CopyResult r = kernel_copy::copy_spec(reader, writer);
    // Counted for each outcome, as a pass may move bytes before falling back.
    total += r.written;
    switch (r.kind) {
    case Kind::Ended:
      return Ok(KernelCopied{true, total});
    case Kind::Fallback:
      return Ok(KernelCopied{false, total});
    case Kind::Error: {
      io::Error e = static_cast<Option<io::Error> &&>(r.err).unwrap();
      if (!e.is_interrupted())
        return Err(static_cast<io::Error &&>(e));
      // Leaves only the switch; the loop then reruns the chain.
      break;
    }
    }
  }
}

} // namespace velk::std::io
