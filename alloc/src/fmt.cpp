// The owned-string sink and `format_inner`.
#include "alloc/src/fmt.h"

#include "alloc/src/alloc/global.h"
#include "alloc/src/alloc/layout.h"
#include "alloc/src/vec/vec.h"
#include "core/src/char/char.h"
#include "core/src/cxx/utility.h"
#include "core/src/fmt/num_dec.h"
#include "core/src/macros/attributes.h"
#include "core/src/mem/copy_short.h"
#include "core/src/primitive.h"
#include "core/src/result.h"

namespace velk::alloc::fmt {

using core::fmt::Arguments;
using string::String;

using core::mem::copy_short;

// Kept out of line so that the in-place append needs no stack frame.
[[gnu::noinline]] static core::fmt::Result string_append_growing(String &s,
                                                                 Str text) {
  s.push_str(text);
  return Ok();
}

// The append is done in place while the block has room; only growth (and a
// text that may alias the block being moved) takes the general path.
static core::fmt::Result string_write_str(void *self, Str s) {
  vec::Vec<u8> &bytes = static_cast<String *>(self)->as_mut_vec();
  usize len = bytes.len();
  if (VELK_UNLIKELY(bytes.capacity() - len < s.len()))
    return string_append_growing(*static_cast<String *>(self), s);
  // The length is stored first so that nothing is live across the copy.
  bytes.set_len(len + s.len());
  copy_short(bytes.as_mut_ptr() + len, s.as_bytes().as_ptr(), s.len());
  return Ok();
}

static core::fmt::Result string_write_char(void *self, Char c) {
  vec::Vec<u8> &bytes = static_cast<String *>(self)->as_mut_vec();
  usize len = bytes.len();
  if (VELK_LIKELY(c.to_u32() < 0x80 && bytes.capacity() > len)) {
    bytes.as_mut_ptr()[len] = static_cast<u8>(c.to_u32());
    bytes.set_len(len + 1);
    return Ok();
  }
  static_cast<String *>(self)->push(c);
  return Ok();
}

static core::fmt::Result string_write_fmt(void *self, const Arguments &args) {
  return core::fmt::default_write_fmt(string_sink(*static_cast<String *>(self)),
                                      args);
}

static constexpr core::fmt::WriteVTable STRING_VTABLE = {
    &string_write_str, &string_write_char, &string_write_fmt};

core::fmt::Write string_sink(String &s) {
  return core::fmt::Write{&s, &STRING_VTABLE};
}

namespace format {

// A text that starts with a placeholder and has little literal text is
// usually short: allocating nothing up front beats guessing.
static constexpr usize SMALL_PIECES = 16;

// The smallest block a string's buffer grows to.
static constexpr usize MIN_CAPACITY = 8;

static usize estimate(const Arguments &args) {
  usize total = 0;
  for (Str piece : args.pieces)
    total += piece.len();
  if (args.args.is_empty())
    return total;
  if (args.pieces.is_empty())
    return 0;
  if (total < SMALL_PIECES && args.pieces.get_unchecked(0).is_empty())
    return 0;
  usize doubled;
  if (__builtin_mul_overflow(total, usize{2}, &doubled))
    return 0;
  return doubled;
}

usize estimated_capacity(const Arguments &args) { return estimate(args); }

// The capacity a string of capacity `cap` has after an append brings its
// length to `need`: unchanged when that fits, else the growth step of its
// buffer (double, or what is needed if more, and at least 8 bytes).
static usize capacity_after(usize cap, usize need) {
  if (need <= cap)
    return cap;
  usize doubled = cap * 2;
  usize c = need > doubled ? need : doubled;
  return c < MIN_CAPACITY ? MIN_CAPACITY : c;
}

// A block of `cap` bytes for a string; cap is at most a few hundred.
static u8 *allocate(usize cap) {
  u8 *block = static_cast<u8 *>(__velk_alloc(cap, 1));
  if (VELK_UNLIKELY(block == nullptr))
    alloc::handle_alloc_error(
        alloc::Layout::from_size_align(cap, 1).take_value());
  return block;
}

// A string of capacity `cap` holding the `len` bytes at `text`, in one
// allocation.
static String adopt_copy(const u8 *text, usize len, usize cap) {
  u8 *block = allocate(cap);
  copy_short(block, text, len);
  return String::from_utf8_unchecked(
      vec::Vec<u8>::from_raw_parts(block, len, cap));
}

namespace {

// The sink of format_inner: it lends the engine the room of its buffer, so
// every piece that fits is copied in place, and takes the rest as the
// string sink would, write by write.
//
// A short rendering is collected on the stack while the capacity the string
// would have reached by growing write by write is tracked, so that the
// finished string is allocated once, with that capacity, instead of growing
// through several reallocations. The room lent there ends where that
// capacity or the stack does, whichever comes first: a text that fits
// leaves the capacity as it was, and one that does not comes here, where
// the growth step is taken. A rendering that outgrows the stack moves into
// the string, which lends its own spare capacity from then on and grows by
// its own policy.
class StringCollector {
public:
  static constexpr usize STACK_LEN = 128;

  StringCollector(String &target, usize capacity)
      : out(target), cap(capacity),
        spilled(capacity > STACK_LEN), spare{bytes, 0,
                                             core::fmt::Write::from(*this)} {
    if (spilled)
      out = String::with_capacity(capacity);
    lend();
  }
  StringCollector(const StringCollector &) = delete;
  StringCollector &operator=(const StringCollector &) = delete;

  [[nodiscard]] core::fmt::Write sink() {
    return core::fmt::Write::collecting(spare);
  }

  // The overflow: a text that does not fit in the room lent.
  core::fmt::Result write_str(Str s) {
    take_back();
    if (!spilled) {
      usize n = s.len();
      if (n > STACK_LEN - len)
        return spill(s);
      cap = capacity_after(cap, len + n);
      copy_short(bytes + len, s.as_bytes().as_ptr(), n);
      len += n;
    } else {
      (void)string_write_str(&out, s);
    }
    lend();
    return Ok();
  }
  core::fmt::Result write_char(Char c) {
    if (spilled) {
      take_back();
      (void)string_write_char(&out, c);
      lend();
      return Ok();
    }
    u8 ascii = static_cast<u8>(c.to_u32());
    if (VELK_LIKELY(c.to_u32() < 0x80)) {
      take_back();
      if (VELK_UNLIKELY(len == STACK_LEN))
        return spill(Str::from_utf8_unchecked(Slice<const u8>(&ascii, 1)));
      cap = capacity_after(cap, len + 1);
      bytes[len++] = ascii;
      lend();
      return Ok();
    }
    u8 utf8[4];
    usize n = core::char_::encode_utf8(c, utf8);
    return write_str(Str::from_utf8_unchecked(Slice<const u8>(utf8, n)));
  }

  // Leaves what was collected in the string.
  void finish() {
    take_back();
    if (!spilled)
      into_string();
  }

private:
  // Nothing is allocated while the capacity is still 0 (nothing was
  // written): the string stays the empty one.
  void into_string() {
    if (cap != 0)
      out = adopt_copy(bytes, len, cap);
  }

  void lend() {
    if (!spilled) {
      usize end = cap < STACK_LEN ? cap : STACK_LEN;
      spare.pos = bytes + len;
      spare.room = end - len + 1;
      return;
    }
    vec::Vec<u8> &v = out.as_mut_vec();
    spare.pos = v.as_mut_ptr() + v.len();
    spare.room = v.capacity() - v.len() + 1;
  }
  void take_back() {
    if (!spilled) {
      len = static_cast<usize>(spare.pos - bytes);
      return;
    }
    vec::Vec<u8> &v = out.as_mut_vec();
    v.set_len(static_cast<usize>(spare.pos - v.as_mut_ptr()));
  }

  // From here on the string holds the text; it grows from the capacity it
  // would have had, by its own policy.
  [[gnu::noinline]] core::fmt::Result spill(Str s) {
    into_string();
    spilled = true;
    (void)string_write_str(&out, s);
    lend();
    return Ok();
  }

  String &out;
  usize cap;
  usize len = 0;
  bool spilled;
  core::fmt::Spare spare;
  u8 bytes[STACK_LEN];
};

} // namespace

[[noreturn]] static void formatting_failed(core::fmt::Error e) {
  core::result::unwrap_failed(
      "a formatting trait implementation returned an error when the "
      "underlying stream did not",
      &e, core::result::detail::ErrorDebug<core::fmt::Error>::fn,
      core::panic::Location::caller());
}

String format_inner(const Arguments &args) {
  String s;
  StringCollector out(s, estimate(args));
  core::fmt::Result r = core::fmt::write(out.sink(), args);
  if (VELK_UNLIKELY(r.is_err()))
    formatting_failed(cxx::move(r).take_error());
  out.finish();
  return s;
}

String format_integer(u64 magnitude, bool is_nonnegative) {
  constexpr usize LONGEST = core::fmt::num::imp::U64_DEC_DIGITS + 1;
  // The text ends at `end`; the 8 bytes after it let a short text be copied
  // with one 8-byte load.
  u8 buf[LONGEST + 8];
  u8 *end = buf + LONGEST;
  __builtin_memset(end, 0, 8);
  u8 *start = core::fmt::num::imp::write_dec(magnitude, end);
  // The engine writes the sign and the digits as two appends.
  usize cap = 0;
  if (!is_nonnegative) {
    *--start = '-';
    cap = capacity_after(cap, 1);
  }
  usize len = static_cast<usize>(end - start);
  cap = capacity_after(cap, len);

  u8 *block = allocate(cap);
  // Every capacity is at least 8 bytes, and at least len.
  if (len <= 8) {
    __builtin_memcpy(block, start, 8);
  } else if (len <= 16) {
    __builtin_memcpy(block, start, 8);
    __builtin_memcpy(block + len - 8, end - 8, 8);
  } else {
    __builtin_memcpy(block, start, 16);
    __builtin_memcpy(block + len - 16, end - 16, 16);
  }
  return String::from_utf8_unchecked(
      vec::Vec<u8>::from_raw_parts(block, len, cap));
}

} // namespace format
} // namespace velk::alloc::fmt

namespace velk::alloc::fmt::format {

String format_erased(const core::fmt::format_string::SpecHead &spec,
                     const core::fmt::format_string::ErasedArg *args,
                     core::fmt::rt::Argument *list) {
  return format_inner(core::fmt::format_string::fill_erased(spec, args, list));
}

} // namespace velk::alloc::fmt::format
