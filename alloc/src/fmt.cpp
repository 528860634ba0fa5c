// The owned-string sink and `format_inner`.
#include "alloc/src/fmt.h"

#include "alloc/src/vec/vec.h"
#include "core/src/char/char.h"
#include "core/src/cxx/utility.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/result.h"

namespace velk::alloc::fmt {

using core::fmt::Arguments;
using string::String;

// Copies n bytes with at most two overlapping loads and stores per size
// class: the sink's pieces are mostly a few bytes long, where a call into
// memcpy costs more than the copy.
static void copy_short(u8 *to, const u8 *from, usize n) {
  if (n >= 8) {
    if (n > 16) {
      __builtin_memcpy(to, from, n);
      return;
    }
    u64 head;
    u64 tail;
    __builtin_memcpy(&head, from, 8);
    __builtin_memcpy(&tail, from + n - 8, 8);
    __builtin_memcpy(to, &head, 8);
    __builtin_memcpy(to + n - 8, &tail, 8);
    return;
  }
  if (n >= 4) {
    u32 head;
    u32 tail;
    __builtin_memcpy(&head, from, 4);
    __builtin_memcpy(&tail, from + n - 4, 4);
    __builtin_memcpy(to, &head, 4);
    __builtin_memcpy(to + n - 4, &tail, 4);
    return;
  }
  // 1 to 3 bytes: first, middle and last cover them all.
  if (n != 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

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
  if (VELK_LIKELY(c < 0x80 && bytes.capacity() > len)) {
    bytes.as_mut_ptr()[len] = static_cast<u8>(c);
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

usize estimated_capacity(const Arguments &args) {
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

String format_inner(const Arguments &args) {
  // Most short lines start empty; skip the sized-allocation path for them.
  usize capacity = estimated_capacity(args);
  String s = capacity == 0 ? String() : String::with_capacity(capacity);
  core::fmt::Result r = core::fmt::write(string_sink(s), args);
  if (r.is_err()) {
    core::fmt::Error e = cxx::move(r).take_error();
    core::result::unwrap_failed(
        "a formatting trait implementation returned an error when the "
        "underlying stream did not",
        &e, core::result::detail::ErrorDebug<core::fmt::Error>::fn,
        core::panic::Location::caller());
  }
  return s;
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
