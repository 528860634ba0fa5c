// The shared reading algorithms of the stream protocols: reading to the end
// with its probe reads and adaptive read size, exact reads, and reading up
// to a delimiter.
#include "core/src/cxx/limits.h"
#include "core/src/slice/memchr.h"
#include "std/src/io/error/const_errors.h"
#include "std/src/io/protocols.h"

namespace velk::std::io {

namespace const_errors = error::const_errors;

// The stack probe of default_read_to_end.
static constexpr usize PROBE_SIZE = 32;
// Short reads in a row after which a reader that leaves its buffer
// uninitialised gets reads of any size.
static constexpr usize MAX_CONSECUTIVE_SHORT_READS = 1;

Error detail::invalid_utf8() {
  return Error::from_static_message(const_errors::INVALID_UTF8);
}

static Error out_of_memory() { return Error(ErrorKind::OutOfMemory); }

// Reads into a small stack buffer and appends what came, so that a vector
// with little or no room grows only once the stream proves to hold data.
// The appended bytes are reserved without aborting: when the vector cannot
// take them the call fails with OutOfMemory, and the probe's bytes go with
// the error.
static Result<usize> small_probe_read(DynRead &r, ByteVec &buf) {
  u8 probe[PROBE_SIZE] = {};
  for (;;) {
    Result<usize> n = r.read(Slice<u8>(probe));
    if (n.is_err()) {
      if (n.error_ref().is_interrupted())
        continue;
      return n;
    }
    usize count = n.value_ref();
    Slice<const u8> got = Slice<const u8>(probe, PROBE_SIZE).to(count);
    if (buf.try_reserve(count).is_err())
      return Err(out_of_memory());
    buf.extend_from_slice(got);
    return Ok(count);
  }
}

// The read limit for a hint h: the smallest multiple of the default chunk
// that is at least h + 1024, or the default chunk when that overflows.
static usize hinted_read_size(usize hint) {
  constexpr usize MAX = cxx::numeric_limits<usize>::max();
  if (hint > MAX - 1024)
    return DEFAULT_BUF_SIZE;
  usize wanted = hint + 1024;
  usize rem = wanted % DEFAULT_BUF_SIZE;
  if (rem == 0)
    return wanted;
  if (wanted > MAX - (DEFAULT_BUF_SIZE - rem))
    return DEFAULT_BUF_SIZE;
  return wanted + (DEFAULT_BUF_SIZE - rem);
}

Result<usize> default_read_to_end(DynRead r, ByteVec &buf,
                                  Option<usize> size_hint) {
  const usize start_len = buf.len();
  const usize start_cap = buf.capacity();
  const bool adaptive = size_hint.is_none();
  usize max_read_size =
      adaptive ? DEFAULT_BUF_SIZE : hinted_read_size(size_hint.unwrap_ref());

  // Bytes past the vector's length that the previous read left initialised.
  usize initialized = 0;
  usize consecutive_short_reads = 0;

  // An empty stream into an empty (or almost full) vector must not allocate.
  if ((adaptive || size_hint.unwrap_ref() == 0) &&
      buf.capacity() - buf.len() < PROBE_SIZE) {
    VELK_TRY_ASSIGN(usize read, small_probe_read(r, buf));
    if (read == 0)
      return Ok(usize{0});
  }

  for (;;) {
    // A vector sized exactly for the data is not doubled just to learn that
    // the stream has ended.
    if (buf.len() == buf.capacity() && buf.capacity() == start_cap) {
      VELK_TRY_ASSIGN(usize read, small_probe_read(r, buf));
      if (read == 0)
        return Ok(buf.len() - start_len);
    }
    if (buf.len() == buf.capacity()) {
      if (buf.try_reserve(PROBE_SIZE).is_err())
        return Err(out_of_memory());
    }

    const usize len = buf.len();
    const usize spare = buf.capacity() - len;
    const usize buf_len = spare < max_read_size ? spare : max_read_size;
    BorrowedBuf read_buf = BorrowedBuf::uninit(buf.as_mut_ptr() + len, buf_len);
    read_buf.set_init(initialized < buf_len ? initialized : buf_len);
    BorrowedCursor cursor = read_buf.unfilled();

    Result<Unit> result = Ok();
    for (;;) {
      result = r.read_buf(cursor.reborrow());
      if (result.is_err() && result.error_ref().is_interrupted())
        continue;
      break;
    }

    const usize unfilled_but_initialized = cursor.init_len();
    const usize bytes_read = cursor.written();
    const bool was_fully_initialized = read_buf.init_len() == buf_len;

    // What arrived together with an error stays in the vector.
    buf.set_len(len + bytes_read);
    VELK_TRY(static_cast<Result<Unit> &&>(result));

    if (bytes_read == 0)
      return Ok(buf.len() - start_len);

    if (bytes_read < buf_len)
      ++consecutive_short_reads;
    else
      consecutive_short_reads = 0;
    initialized = unfilled_but_initialized;

    if (adaptive) {
      if (!was_fully_initialized &&
          consecutive_short_reads > MAX_CONSECUTIVE_SHORT_READS)
        max_read_size = cxx::numeric_limits<usize>::max();
      if (buf_len >= max_read_size && bytes_read == buf_len)
        max_read_size = max_read_size > cxx::numeric_limits<usize>::max() / 2
                            ? cxx::numeric_limits<usize>::max()
                            : max_read_size * 2;
    }
  }
}

Result<usize> default_read_to_string(DynRead r, String &buf,
                                     Option<usize> size_hint) {
  return append_to_string(buf, [&](ByteVec &bytes) {
    return default_read_to_end(r, bytes, size_hint);
  });
}

Result<Unit> default_read_exact(DynRead r, Slice<u8> buf) {
  while (!buf.is_empty()) {
    Result<usize> n = r.read(buf);
    if (n.is_err()) {
      if (n.error_ref().is_interrupted())
        continue;
      return Err(static_cast<Result<usize> &&>(n).take_error());
    }
    if (n.value_ref() == 0)
      return Err(Error::from_static_message(const_errors::READ_EXACT_EOF));
    buf = buf.from(n.value_ref());
  }
  return Ok();
}

Result<Unit> default_read_buf_exact(DynRead r, BorrowedCursor cursor) {
  while (cursor.capacity() > 0) {
    const usize before = cursor.written();
    Result<Unit> res = r.read_buf(cursor.reborrow());
    if (res.is_err()) {
      if (res.error_ref().is_interrupted())
        continue;
      return res;
    }
    if (cursor.written() == before)
      return Err(Error::from_static_message(const_errors::READ_EXACT_EOF));
  }
  return Ok();
}

// One round of read_until or skip_until: the buffered bytes through the
// delimiter, or all of them.
struct Chunk {
  Slice<const u8> bytes;
  bool found;
};

static Result<Chunk> next_chunk(DynBufRead &r, u8 delim) {
  for (;;) {
    Result<Slice<const u8>> avail = r.fill_buf();
    if (avail.is_err()) {
      if (avail.error_ref().is_interrupted())
        continue;
      return Err(static_cast<Result<Slice<const u8>> &&>(avail).take_error());
    }
    Slice<const u8> bytes = avail.value_ref();
    Option<usize> at = core::slice::memchr::memchr(delim, bytes);
    if (at.is_some())
      return Ok(Chunk{bytes.to(at.unwrap_ref() + 1), true});
    return Ok(Chunk{bytes, false});
  }
}

Result<usize> default_read_until(DynBufRead r, u8 delim, ByteVec &buf) {
  usize read = 0;
  for (;;) {
    VELK_TRY_ASSIGN(Chunk chunk, next_chunk(r, delim));
    buf.extend_from_slice(chunk.bytes);
    const usize used = chunk.bytes.len();
    r.consume(used);
    read += used;
    if (chunk.found || used == 0)
      return Ok(read);
  }
}

Result<usize> default_skip_until(DynBufRead r, u8 delim) {
  usize read = 0;
  for (;;) {
    VELK_TRY_ASSIGN(Chunk chunk, next_chunk(r, delim));
    const usize used = chunk.bytes.len();
    r.consume(used);
    read += used;
    if (chunk.found || used == 0)
      return Ok(read);
  }
}

Result<usize> default_read_line(DynBufRead r, String &buf) {
  return append_to_string(buf, [&](ByteVec &bytes) {
    return default_read_until(r, u8{'\n'}, bytes);
  });
}

} // namespace velk::std::io
