// The raw standard streams: a closed descriptor reads as an empty stream
// and writes as a bottomless sink.
#include "std/src/io/stdio/raw.h"

namespace velk::std::io::stdio {

// `r`, or `on_ebadf` in its place when it failed with EBADF.
template <class T> static Result<T> handle_ebadf(Result<T> r, T on_ebadf) {
  // The error is examined only once the result is known to be a failure, so a success, even a
  // short count, passes through unchanged.
  if (r.is_err() && sys::stdio::posix::is_ebadf(r.error_ref()))
    return Ok(static_cast<T &&>(on_ebadf));
  return r;
}

// An exact read of a closed descriptor meets the end of the stream.
static Result<Unit> exact_eof(Result<Unit> r) {
  if (r.is_err() && sys::stdio::posix::is_ebadf(r.error_ref()))
    return Err(Error::from_static_message(error::const_errors::READ_EXACT_EOF));
  return r;
}

// A count of 0 is how a reader reports the end of the stream, so loops over a closed descriptor
// stop normally.
Result<usize> StdinRaw::read(Slice<u8> buf) {
  return handle_ebadf(inner.read(buf), usize{0});
}
Result<Unit> StdinRaw::read_buf(BorrowedCursor cursor) {
  return handle_ebadf(inner.read_buf(cursor), Unit{});
}
Result<usize> StdinRaw::read_vectored(Slice<IoSliceMut> bufs) {
  return handle_ebadf(inner.read_vectored(bufs), usize{0});
}
Result<usize> StdinRaw::read_to_end(ByteVec &buf) {
  return handle_ebadf(inner.read_to_end(buf), usize{0});
}
Result<usize> StdinRaw::read_to_string(String &buf) {
  return handle_ebadf(inner.read_to_string(buf), usize{0});
}
// Success here would claim that `buf` had been filled, so a closed descriptor has to become an
// end-of-stream error instead of Ok.
Result<Unit> StdinRaw::read_exact(Slice<u8> buf) {
  return exact_eof(inner.read_exact(buf));
}
Result<Unit> StdinRaw::read_buf_exact(BorrowedCursor cursor) {
  return exact_eof(inner.read_buf_exact(cursor));
}

// The full length is reported because a count of 0 would look like a writer that accepts nothing,
// which write loops treat as an error.
template <class W> Result<usize> StdWriterRaw<W>::write(Slice<const u8> buf) {
  return handle_ebadf(inner.write(buf), buf.len());
}
template <class W>
Result<usize> StdWriterRaw<W>::write_vectored(Slice<const IoSlice> bufs) {
  // The sink must claim every slice: lengths 3, 0 and 4 give 7.
  usize total = 0;
  for (const IoSlice &b : bufs)
    total += b.len();
  return handle_ebadf(inner.write_vectored(bufs), total);
}
template <class W> Result<Unit> StdWriterRaw<W>::flush() {
  return handle_ebadf(inner.flush(), Unit{});
}
template <class W>
Result<Unit> StdWriterRaw<W>::write_all(Slice<const u8> buf) {
  return handle_ebadf(inner.write_all(buf), Unit{});
}
template <class W>
Result<Unit> StdWriterRaw<W>::write_all_vectored(Slice<IoSlice> bufs) {
  return handle_ebadf(inner.write_all_vectored(bufs), Unit{});
}
template <class W>
Result<Unit> StdWriterRaw<W>::write_fmt(const core::fmt::Arguments &args) {
  return handle_ebadf(inner.write_fmt(args), Unit{});
}

// The member bodies are visible only here and the header declares these instantiations extern, so
// another `W` needs its own line in both places to link.
template class StdWriterRaw<sys::stdio::posix::Stdout>;
template class StdWriterRaw<sys::stdio::posix::Stderr>;

} // namespace velk::std::io::stdio
