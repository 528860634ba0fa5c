// The shared writing algorithms of the stream protocols: whole writes,
// whole vectored writes with view advancing, and formatted writes through
// a sink that keeps the writer's own error.
#include "core/src/panicking.h"
#include "std/src/io/error/const_errors.h"
#include "std/src/io/fmt_sink.h"
#include "std/src/io/protocols.h"

namespace velk::std::io {

namespace const_errors = error::const_errors;

Result<Unit> default_write_all(DynWrite w, Slice<const u8> buf) {
  while (!buf.is_empty()) {
    Result<usize> n = w.write(buf);
    if (n.is_err()) {
      if (n.error_ref().is_interrupted())
        continue;
      return Err(static_cast<Result<usize> &&>(n).take_error());
    }
    if (n.value_ref() == 0)
      return Err(Error::from_static_message(const_errors::WRITE_ALL_EOF));
    buf = buf.from(n.value_ref());
  }
  return Ok();
}

Result<Unit> default_write_all_vectored(DynWrite w, Slice<IoSlice> bufs) {
  // Leading empty views would make the first write look like a write of 0.
  IoSlice::advance_slices(bufs, 0);
  while (!bufs.is_empty()) {
    Result<usize> n = w.write_vectored(Slice<const IoSlice>(bufs));
    if (n.is_err()) {
      if (n.error_ref().is_interrupted())
        continue;
      return Err(static_cast<Result<usize> &&>(n).take_error());
    }
    if (n.value_ref() == 0)
      return Err(Error::from_static_message(const_errors::WRITE_ALL_EOF));
    IoSlice::advance_slices(bufs, n.value_ref());
  }
  return Ok();
}

namespace detail {
Result<Unit> fmt_outcome(core::fmt::Result formatted,
                         Option<Error> &writer_error) {
  if (formatted.is_ok())
    return Ok();
  if (writer_error.is_some())
    return Err(static_cast<Option<Error> &&>(writer_error).unwrap());
  core::panicking::panic("a formatting trait implementation returned an error "
                         "when the underlying stream did not");
}
} // namespace detail

Result<Unit> default_write_fmt(DynWrite w, const core::fmt::Arguments &args) {
  return detail::write_fmt_by_pieces(w, args);
}

} // namespace velk::std::io
