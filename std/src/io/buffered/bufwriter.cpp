// The paths of a buffered writer that do not depend on its inner writer.
#include "std/src/io/buffered/bufwriter.h"

#include "core/src/slice/memchr.h"
#include "std/src/io/buffered/linewritershim.h"
#include "std/src/io/error/const_errors.h"
#include "std/src/io/fmt_sink.h"

namespace velk::std::io::buffered {

using core::slice::memchr::memrchr;

static constexpr u8 NEWLINE = '\n';

namespace {
// The progress of one flush: the bytes the inner writer took so far. Its
// destructor removes them from the buffer however the flush ends, so that
// a retry after an error (or after a panic of the inner writer, for a
// caller that catches it) never writes them twice.
class BufGuard {
public:
  // Drains the first `end_` bytes of `b`.
  BufGuard(ByteVec &b, usize end_) : buf(b), end(end_) {}
  BufGuard(const BufGuard &) = delete;
  BufGuard &operator=(const BufGuard &) = delete;
  ~BufGuard() {
    if (written == 0)
      return;
    const usize left = buf.len() - written;
    if (left != 0)
      __builtin_memmove(buf.as_mut_ptr(), buf.as_ptr() + written, left);
    buf.set_len(left);
  }

  [[nodiscard]] Slice<const u8> remaining() const {
    return buf.as_slice().to(end).from(written);
  }
  [[nodiscard]] bool done() const { return written >= end; }
  void consume(usize n) { written += n; }

private:
  ByteVec &buf;
  usize end;
  usize written = 0;
};
} // namespace

core::fmt::Spare *RawBufWriter::settle_loan() {
  core::fmt::Spare *spare = loan;
  if (spare != nullptr) {
    buf.set_len(lent_len());
    loan = nullptr;
    ++loans_settled;
  }
  return spare;
}

void RawBufWriter::lend(core::fmt::Spare &spare) {
  const usize len = buf.len();
  spare.pos = buf.as_mut_ptr() + len;
  spare.room = buf.capacity() - len;
  // A full length keeps the fast paths out of the lent room.
  buf.set_len(buf.capacity());
  loan = &spare;
}

// Every operation that reaches past the fast paths holds one: the loan in
// force, if any, is settled for the operation and renewed from the buffer
// as the operation leaves it, however it ends (a panic of the inner writer
// included, for a formatting implementation that catches it and goes on).
class RawBufWriter::LoanPause {
public:
  explicit LoanPause(RawBufWriter &writer)
      : w(writer), spare(writer.settle_loan()) {}
  LoanPause(const LoanPause &) = delete;
  LoanPause &operator=(const LoanPause &) = delete;
  ~LoanPause() {
    if (spare != nullptr)
      w.lend(*spare);
  }

private:
  RawBufWriter &w;
  core::fmt::Spare *spare;
};

usize RawBufWriter::write_to_buf(Slice<const u8> data) {
  LoanPause pause(*this);
  const usize spare = spare_capacity();
  const usize n = data.len() < spare ? data.len() : spare;
  append_unchecked(data.to(n));
  return n;
}

Result<Unit> RawBufWriter::flush_buf(DynWrite inner) {
  LoanPause pause(*this);
  return flush_buf_to(inner, buf.len());
}

Result<Unit> RawBufWriter::flush_buf_to(DynWrite inner, usize end) {
  BufGuard guard(buf, end);
  while (!guard.done()) {
    Result<usize> r =
        call_inner([&] { return inner.write(guard.remaining()); });
    if (r.is_ok()) {
      const usize n = r.value_ref();
      if (n == 0)
        return Err(Error::from_static_message(
            error::const_errors::BUFFERED_WRITE_ZERO));
      guard.consume(n);
      continue;
    }
    if (r.error_ref().is_interrupted())
      continue;
    return Err(static_cast<Result<usize> &&>(r).take_error());
  }
  return Ok();
}

Result<usize> RawBufWriter::write_cold(DynWrite inner, Slice<const u8> data) {
  LoanPause pause(*this);
  if (data.len() > spare_capacity())
    VELK_TRY(flush_buf(inner));
  if (data.len() < capacity()) {
    append_unchecked(data);
    return Ok(data.len());
  }
  return call_inner([&] { return inner.write(data); });
}

Result<Unit> RawBufWriter::write_all_cold(DynWrite inner,
                                          Slice<const u8> data) {
  LoanPause pause(*this);
  if (data.len() > spare_capacity())
    VELK_TRY(flush_buf(inner));
  if (data.len() < capacity()) {
    append_unchecked(data);
    return Ok();
  }
  return call_inner([&] { return inner.write_all(data); });
}

// The spare capacity lent to the formatting engine by write_fmt_buffered.
// The engine copies in place a text shorter than the spare capacity, as
// write_all's fast path would; any other reaches write_str here, which is
// write_all's slow path, so the inner writer sees the same calls as through
// write_all. The latest failure is kept and reported to the engine as a
// formatting error. The slow path takes the engine's bytes into the buffer
// before it calls the inner writer, as does the end of the formatting,
// however it ends. A formatted write nested in this one (a formatting
// implementation writing into the same writer) settles this loan, lends
// the room itself, and at its end lends it back to this one.
class RawBufWriter::FmtSpare {
public:
  FmtSpare(RawBufWriter &writer, DynWrite inner_writer, bool line_rules_)
      : w(writer), inner(inner_writer), line_rules(line_rules_),
        outer(writer.settle_loan()), spare{nullptr, 0,
                                           core::fmt::Write::from(*this)} {
    w.lend(spare);
    start = w.lent_len();
    settled_at_start = w.loans_settled;
  }
  FmtSpare(const FmtSpare &) = delete;
  FmtSpare &operator=(const FmtSpare &) = delete;
  ~FmtSpare() {
    end();
    if (outer != nullptr)
      w.lend(*outer);
  }

  // Takes the engine's bytes into the buffer and ends the loan; the loan
  // this one is nested in, if any, is lent again by the destructor.
  void end() {
    if (ended)
      return;
    // Loans end in the order they began, so the one in force is this one.
    (void)w.settle_loan();
    ended = true;
  }

  // Where the bytes begin that no line rule has seen: those put in place
  // since the loan began, unless another operation (a slow path, or a
  // write nested in the formatting) took the loan back meanwhile; such an
  // operation saw a buffer holding the engine's bytes mid-line, so the
  // whole buffer is looked at again.
  [[nodiscard]] usize fresh_from() const {
    return w.loans_settled == settled_at_start ? start : 0;
  }

  [[nodiscard]] core::fmt::Write sink() {
    return core::fmt::Write::collecting(spare);
  }

  core::fmt::Result write_str(Str s) {
    Result<Unit> r = line_rules
                         ? LineWriterShim(w, inner).write_all(s.as_bytes())
                         : w.write_all_cold(inner, s.as_bytes());
    if (r.is_ok())
      return Ok();
    error = Some(static_cast<Result<Unit> &&>(r).take_error());
    return core::fmt::Result(Err(core::fmt::Error{}));
  }

  Option<Error> error;

private:
  RawBufWriter &w;
  DynWrite inner;
  bool line_rules;
  // The loan of the formatted write this one is nested in, if any.
  core::fmt::Spare *outer;
  core::fmt::Spare spare;
  // The buffered length when the loan began, and the writer's count of
  // settled loans then.
  usize start = 0;
  u32 settled_at_start = 0;
  bool ended = false;
};

Result<Unit>
RawBufWriter::write_fmt_buffered(DynWrite inner,
                                 const core::fmt::Arguments &args) {
  FmtSpare out(*this, inner, false);
  return io::detail::fmt_outcome(core::fmt::write(out.sink(), args), out.error);
}

Result<Unit> RawBufWriter::write_fmt_lines(DynWrite inner,
                                           const core::fmt::Arguments &args) {
  FmtSpare out(*this, inner, true);
  const core::fmt::Result formatted = core::fmt::write(out.sink(), args);
  const usize fresh = out.fresh_from();
  out.end();
  if (out.error.is_none()) {
    // The completed lines among the new bytes go out now, in one flush
    // with what was buffered before them, as LineWriterShim::write_all
    // sends them; the text after the last newline stays buffered.
    Option<usize> newline = memrchr(NEWLINE, buf.as_slice().from(fresh));
    if (newline.is_some())
      VELK_TRY(flush_buf_to(inner, fresh + *newline + 1));
  }
  return io::detail::fmt_outcome(formatted, out.error);
}

static usize saturating_add(usize a, usize b) {
  usize sum;
  return __builtin_add_overflow(a, b, &sum) ? static_cast<usize>(-1) : sum;
}

Result<usize> RawBufWriter::write_vectored(DynWrite inner,
                                           Slice<const IoSlice> bufs) {
  LoanPause pause(*this);
  if (inner.is_write_vectored()) {
    usize total = 0;
    for (const IoSlice &b : bufs) {
      total = saturating_add(total, b.len());
      if (total > spare_capacity() && !buf.is_empty())
        VELK_TRY(flush_buf(inner));
      if (total >= capacity())
        return call_inner([&] { return inner.write_vectored(bufs); });
    }
    for (const IoSlice &b : bufs)
      append_unchecked(b.as_slice());
    return Ok(total);
  }
  // Without vectored writes in the inner writer, each call hands over at
  // most one view: the first non-empty one is treated as a plain write
  // (flushing or bypassing as write does), and the views after it join the
  // buffer while they fit whole. The count tells the caller where to go on.
  usize first = 0;
  while (first < bufs.len() && bufs[first].is_empty())
    ++first;
  if (first == bufs.len())
    return Ok(0);
  Slice<const u8> head = bufs[first].as_slice();
  if (head.len() > spare_capacity())
    VELK_TRY(flush_buf(inner));
  if (head.len() >= capacity())
    return call_inner([&] { return inner.write(head); });
  append_unchecked(head);
  usize total = head.len();
  for (usize i = first + 1; i < bufs.len(); ++i) {
    Slice<const u8> next = bufs[i].as_slice();
    if (next.len() > spare_capacity())
      break;
    append_unchecked(next);
    total += next.len();
  }
  return Ok(total);
}

} // namespace velk::std::io::buffered

namespace velk::core::fmt {
Result Display<std::io::buffered::WriterPanicked>::fmt(
    const std::io::buffered::WriterPanicked &, Formatter &f) {
  return f.write_str("BufWriter inner writer panicked, what data remains "
                     "unwritten is not known");
}
} // namespace velk::core::fmt
