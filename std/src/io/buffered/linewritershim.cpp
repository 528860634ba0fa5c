// The line rules of a line writer.
#include "std/src/io/buffered/linewritershim.h"

#include "core/src/slice/memchr.h"

namespace velk::std::io::buffered {

using core::slice::memchr::memrchr;

static constexpr u8 NEWLINE = '\n';
// The most views one vectored call of the inner writer is given.
static constexpr usize MAX_IOV = 1024;

Result<usize> LineWriterShim::buffered_write(Slice<const u8> data) {
  if (data.len() < buffer.fast_room()) {
    buffer.append_unchecked(data);
    return Ok(data.len());
  }
  return buffer.write_cold(inner, data);
}

Result<Unit> LineWriterShim::buffered_write_all(Slice<const u8> data) {
  if (data.len() < buffer.fast_room()) {
    buffer.append_unchecked(data);
    return Ok();
  }
  return buffer.write_all_cold(inner, data);
}

Result<Unit> LineWriterShim::flush_if_completed_line() {
  Slice<const u8> held = buffer.buffer();
  if (!held.is_empty() && held[held.len() - 1] == NEWLINE)
    return buffer.flush_buf(inner);
  return Ok();
}

Result<usize> LineWriterShim::write(Slice<const u8> data) {
  Option<usize> newline = memrchr(NEWLINE, data);
  if (newline.is_none()) {
    VELK_TRY(flush_if_completed_line());
    return buffered_write(data);
  }
  Slice<const u8> lines = data.to(*newline + 1);
  // The buffer goes first, so that nothing buffered ends up behind the new
  // lines.
  VELK_TRY(buffer.flush_buf(inner));
  VELK_TRY_ASSIGN(usize flushed, inner.write(lines));
  if (flushed == 0)
    return Ok(0);

  const usize capacity = buffer.capacity();
  Slice<const u8> tail;
  if (flushed >= lines.len()) {
    // Every line went out: what follows is an incomplete line, buffered
    // unless it would not fit anyway (then the caller's next write starts
    // with it).
    tail = data.from(flushed);
    if (tail.len() >= capacity)
      return Ok(flushed);
  } else if (lines.len() - flushed <= capacity) {
    // A short write inside the lines: keep the rest of the lines, which
    // the next newline or flush sends.
    tail = lines.from(flushed);
  } else {
    // Too much of the lines is left to buffer: take a buffer's worth, cut
    // after its last newline so that the buffer holds whole lines if it
    // can.
    Slice<const u8> scan = data.from(flushed).to(capacity);
    Option<usize> last = memrchr(NEWLINE, scan);
    tail = last.is_some() ? scan.to(*last + 1) : scan;
  }
  return Ok(flushed + buffer.write_to_buf(tail));
}

Result<Unit> LineWriterShim::write_all(Slice<const u8> data) {
  Option<usize> newline = memrchr(NEWLINE, data);
  if (newline.is_none()) {
    VELK_TRY(flush_if_completed_line());
    return buffered_write_all(data);
  }
  Slice<const u8> lines = data.to(*newline + 1);
  Slice<const u8> tail = data.from(*newline + 1);
  if (buffer.buffer().is_empty()) {
    VELK_TRY(inner.write_all(lines));
  } else {
    // The buffered prefix and the new lines leave in one flush when they
    // fit together; else the buffer is flushed first and the lines bypass.
    VELK_TRY(buffered_write_all(lines));
    VELK_TRY(buffer.flush_buf(inner));
  }
  return buffered_write_all(tail);
}

static usize saturating_add(usize a, usize b) {
  usize sum;
  return __builtin_add_overflow(a, b, &sum) ? static_cast<usize>(-1) : sum;
}

Result<usize> LineWriterShim::write_vectored(Slice<const IoSlice> bufs) {
  if (!inner.is_write_vectored()) {
    for (const IoSlice &b : bufs)
      if (!b.is_empty())
        return write(b.as_slice());
    return Ok(0);
  }
  usize last = bufs.len();
  while (last > 0 && memrchr(NEWLINE, bufs[last - 1].as_slice()).is_none())
    --last;
  if (last == 0) {
    VELK_TRY(flush_if_completed_line());
    return buffer.write_vectored(inner, bufs);
  }
  VELK_TRY(buffer.flush_buf(inner));
  Slice<const IoSlice> lines = bufs.to(last < MAX_IOV ? last : MAX_IOV);
  VELK_TRY_ASSIGN(usize flushed, inner.write_vectored(lines));
  if (flushed == 0)
    return Ok(0);
  usize lines_len = 0;
  for (const IoSlice &b : lines) {
    lines_len = saturating_add(lines_len, b.len());
    if (flushed < lines_len)
      return Ok(flushed);
  }
  usize buffered = 0;
  for (const IoSlice &b : bufs.from(lines.len())) {
    if (b.is_empty())
      continue;
    const usize n = buffer.write_to_buf(b.as_slice());
    if (n == 0)
      break;
    buffered += n;
  }
  return Ok(flushed + buffered);
}

Result<Unit> LineWriterShim::write_fmt(const core::fmt::Arguments &args) {
  VELK_TRY(flush_if_completed_line());
  return buffer.write_fmt_lines(inner, args);
}

Result<Unit> LineWriterShim::flush() {
  VELK_TRY(buffer.flush_buf(inner));
  return inner.flush();
}

} // namespace velk::std::io::buffered
