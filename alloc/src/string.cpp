// The out-of-line operations of String.
#include "alloc/src/string.h"

#include "alloc/src/borrow.h"
#include "core/src/char/decode.h"
#include "core/src/fmt/format_args.h"
#include "core/src/panicking.h"
#include "core/src/str/converts.h"
#include "core/src/str/lossy.h"
#include "core/src/str/validations.h"

namespace velk::alloc::string {

// Reserving first means push_str never grows the buffer, so "hello" gets a block of 5 bytes
// instead of the growth policy's first 8.
String String::from(Str text) {
  String out = with_capacity(text.len());
  out.push_str(text);
  return out;
}

void String::push(Char c) {
  // Anything else would store bytes that are not UTF-8.
  if (!core::char_::is_scalar_value(static_cast<u32>(c)))
    core::panicking::panic(
        "`String::push` of a value that is not a Unicode scalar value");
  // Four bytes hold the longest UTF-8 encoding, and n says how many are used: U+00E9 becomes C3 A9
  // with n = 2, so only those two are appended.
  u8 encoded[4];
  usize n = core::char_::encode_utf8(c, encoded);
  vec.extend_from_slice(Slice<const u8>(encoded, n));
}

// The reverse decoder walks it.end back to the start of the last character, and that position
// becomes the new length. For "aé", 3 bytes long, it.end stops at offset 1, so one byte stays and
// U+00E9 is returned. On an empty string nothing is decoded and nothing changes.
Option<Char> String::pop() {
  core::str::validations::ByteIter it{vec.as_ptr(), vec.as_ptr() + vec.len()};
  Option<u32> last = core::str::validations::next_code_point_reverse(it);
  if (last.is_none())
    return None;
  vec.truncate(static_cast<usize>(it.end - vec.as_ptr()));
  return Some(core::char_::from_u32_unchecked(*last));
}

void String::truncate(usize new_len, const core::panic::Location &loc) {
  // This test must come before the boundary check: an offset past the end is not a boundary, so a
  // too-large new_len would panic instead of being ignored.
  if (new_len >= len())
    return;
  if (!is_char_boundary(new_len))
    core::panicking::panic("assertion failed: self.is_char_boundary(new_len)",
                           loc);
  vec.truncate(new_len);
}

Result<String, FromUtf8Error> String::from_utf8(vec::Vec<u8> &&bytes) {
  Result<Unit, Utf8Error> r =
      core::str::validations::run_utf8_validation(bytes.as_slice());
  // Validation only reads the bytes, so both outcomes can still move the same buffer on, into the
  // error or into the string, without copying it.
  if (r.is_err())
    return Err(
        FromUtf8Error(static_cast<vec::Vec<u8> &&>(bytes), r.error_ref()));
  return Ok(String(static_cast<vec::Vec<u8> &&>(bytes)));
}

// Appends every chunk after the first, each non-empty invalid part as one
// U+FFFD.
static void push_lossy_rest(String &out, core::str::lossy::Utf8Chunks &chunks) {
  while (Option<core::str::lossy::Utf8Chunk> chunk = chunks.next()) {
    out.push_str(chunk->valid);
    if (!chunk->invalid.is_empty())
      out.push(core::char_::REPLACEMENT_CHARACTER);
  }
}

borrow::CowStr String::from_utf8_lossy(Slice<const u8> bytes) {
  core::str::lossy::Utf8Chunks chunks(bytes);
  Option<core::str::lossy::Utf8Chunk> first = chunks.next();
  if (first.is_none())
    return borrow::CowStr::borrowed(Str());
  // A chunk is a valid run followed by the invalid sequence that ended it. An empty invalid part
  // in the first chunk therefore means its valid part is the whole input.
  if (first->invalid.is_empty())
    return borrow::CowStr::borrowed(first->valid);
  // The capacity is a first estimate, since U+FFFD takes three bytes: 61 FF 62 becomes "a",
  // U+FFFD, "b", which is 5 bytes from 3, and the pushes grow the buffer.
  String out = with_capacity(bytes.len());
  out.push_str(first->valid);
  out.push(core::char_::REPLACEMENT_CHARACTER);
  push_lossy_rest(out, chunks);
  return borrow::CowStr::owned(static_cast<String &&>(out));
}

String String::from_utf8_lossy_owned(vec::Vec<u8> &&bytes) {
  // A borrowed `text` points into `bytes`, so it must not be read once `bytes` has been moved.
  // Empty input also comes back borrowed and keeps its buffer.
  borrow::CowStr text = from_utf8_lossy(bytes.as_slice());
  // Valid bytes come back borrowed: keep the buffer they are in.
  if (text.is_borrowed())
    return String(static_cast<vec::Vec<u8> &&>(bytes));
  return cxx::move(text).into_owned();
}

String FromUtf8Error::into_utf8_lossy() && {
  return String::from_utf8_lossy_owned(static_cast<vec::Vec<u8> &&>(bytes));
}

// Decodes every unit of `units` into a new string with room for `units_len`
// bytes; on a lone surrogate either fails or, lossy, pushes U+FFFD.
template <class Units>
static Result<String, FromUtf16Error> decode_utf16(Units units, usize units_len,
                                                   bool lossy) {
  String out = String::with_capacity(units_len);
  core::char_::DecodeUtf16<Units> d(units);
  while (auto r = d.next()) {
    if (r->is_ok()) {
      out.push(r->value_ref());
    } else if (lossy) {
      out.push(core::char_::REPLACEMENT_CHARACTER);
    } else {
      // Whatever was decoded before the surrogate is destroyed with `out`; the caller gets no
      // partial text.
      return Err(FromUtf16Error{});
    }
  }
  return Ok(static_cast<String &&>(out));
}

Result<String, FromUtf16Error> String::from_utf16(Slice<const u16> units) {
  return decode_utf16(core::char_::NativeUnits{units}, units.len(), false);
}

Result<String, FromUtf16Error> String::from_utf16le(Slice<const u8> bytes) {
  if (bytes.len() % 2 != 0)
    return Err(FromUtf16Error{});
  return decode_utf16(core::char_::LeUnits{bytes}, bytes.len() / 2, false);
}

Result<String, FromUtf16Error> String::from_utf16be(Slice<const u8> bytes) {
  if (bytes.len() % 2 != 0)
    return Err(FromUtf16Error{});
  return decode_utf16(core::char_::BeUnits{bytes}, bytes.len() / 2, false);
}

String String::from_utf16_lossy(Slice<const u16> units) {
  // With lossy set, decode_utf16 has no path to Err, so take_value needs no check.
  return decode_utf16(core::char_::NativeUnits{units}, units.len(), true)
      .take_value();
}

template <class Units> static String from_bytes_lossy(Slice<const u8> bytes) {
  // The division rounds down, so 3 bytes count as one unit; the leftover byte gets its own U+FFFD
  // after the decoded text.
  String out = decode_utf16(Units{bytes}, bytes.len() / 2, true).take_value();
  if (bytes.len() % 2 != 0)
    out.push(core::char_::REPLACEMENT_CHARACTER);
  return out;
}

String String::from_utf16le_lossy(Slice<const u8> bytes) {
  return from_bytes_lossy<core::char_::LeUnits>(bytes);
}

String String::from_utf16be_lossy(Slice<const u8> bytes) {
  return from_bytes_lossy<core::char_::BeUnits>(bytes);
}

} // namespace velk::alloc::string

namespace velk::core::fmt {

Result Display<alloc::string::FromUtf8Error>::fmt(
    const alloc::string::FromUtf8Error &e, Formatter &f) {
  return Display<str::Utf8Error>::fmt(e.utf8_error(), f);
}

Result Display<alloc::string::FromUtf16Error>::fmt(
    const alloc::string::FromUtf16Error &, Formatter &f) {
  // FromUtf16Error carries no detail, so an odd byte count is reported with this text too.
  return f.write_str("invalid utf-16: lone surrogate found");
}

} // namespace velk::core::fmt
