// Building WTF-8 from code points and 16-bit units, and leaving it.
#include "alloc/src/wtf8.h"

#include "core/src/char/decode.h"

namespace velk::alloc::wtf8 {

// The three-byte form every surrogate takes, as for any code point below
// U+10000.
static void push_three_bytes(vec::Vec<u8> &out, u32 v) {
  // The lead byte carries the top four bits and the other two six bits each: U+D83D gives 0xE0 |
  // 0xD = ED, 0x80 | 0x20 = A0 and 0x80 | 0x3D = BD.
  const u8 b[3] = {static_cast<u8>(0xE0 | (v >> 12)),
                   static_cast<u8>(0x80 | ((v >> 6) & 0x3F)),
                   static_cast<u8>(0x80 | (v & 0x3F))};
  out.extend_from_slice(Slice<const u8>(b, 3));
}

// The high surrogate that ends `bytes`, if one does.
static Option<u16> trailing_high_surrogate(Slice<const u8> bytes) {
  usize n = bytes.len();
  // A surrogate needs three bytes, and this check is also what keeps the unchecked reads below in
  // bounds.
  if (n < 3)
    return None;
  u8 a = bytes.get_unchecked(n - 3), b = bytes.get_unchecked(n - 2),
     c = bytes.get_unchecked(n - 1);
  // ED A0-AF xx is U+D800-U+DBFF.
  if (a != 0xED || b < 0xA0 || b > 0xAF)
    return None;
  // Reverses push_three_bytes: ED A0 BD gives 0xD000 | 0x800 | 0x3D = 0xD83D.
  return Some(static_cast<u16>(0xD000 | ((b & 0x3F) << 6) | (c & 0x3F)));
}

void Wtf8Buf::push(CodePoint c) {
  u32 v = c.to_u32();
  if (v >= 0xDC00 && v <= 0xDFFF) {
    Option<u16> high = trailing_high_surrogate(bytes.as_slice());
    if (high.is_some()) {
      // The high half is already held by value in `high`, so its three bytes can go before the
      // joined character's four are appended.
      bytes.truncate(bytes.len() - 3);
      // Each half supplies ten bits: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // U+1F600.
      u32 combined = 0x10000 + ((u32{*high} - 0xD800) << 10) + (v - 0xDC00);
      u8 buf[4];
      usize n = core::char_::encode_utf8(
          core::char_::from_u32_unchecked(combined), buf);
      bytes.extend_from_slice(Slice<const u8>(buf, n));
      return;
    }
  }
  // Reached by a high surrogate, or by a low one with no high before it. It must precede the
  // to_char() below, which has no character to give for a surrogate.
  if (c.is_surrogate()) {
    push_three_bytes(bytes, v);
    return;
  }
  u8 buf[4];
  usize n = core::char_::encode_utf8(*c.to_char(), buf);
  bytes.extend_from_slice(Slice<const u8>(buf, n));
}

Wtf8Buf Wtf8Buf::from_wide(Slice<const u16> units) {
  // One byte per unit is exact for ASCII and a lower bound otherwise, since a single unit can take
  // three bytes; the vector grows when needed.
  Wtf8Buf out = with_capacity(units.len());
  core::char_::DecodeUtf16<core::char_::NativeUnits> d(
      core::char_::NativeUnits{units});
  // The decoder has already joined each valid pair, so an error unit can skip the pairing check in
  // push: a low surrogate reported here never directly follows a stored high one.
  while (auto r = d.next()) {
    if (r->is_ok())
      out.push_char(r->value_ref());
    else
      push_three_bytes(out.bytes, r->error_ref().code);
  }
  return out;
}

Result<string::String, Wtf8Buf> Wtf8Buf::into_string() && {
  if (as_slice().next_surrogate(0).is_some())
    return Err(static_cast<Wtf8Buf &&>(*this));
  return Ok(
      string::String::from_utf8_unchecked(static_cast<vec::Vec<u8> &&>(bytes)));
}

static constexpr u8 REPLACEMENT_UTF8[3] = {0xEF, 0xBF, 0xBD};

string::String Wtf8Buf::into_string_lossy() && {
  usize pos = 0;
  for (Option<core::wtf8::Surrogate> s = as_slice().next_surrogate(0);
       s.is_some(); s = as_slice().next_surrogate(pos)) {
    // Three bytes replace three, so nothing moves and offsets found later stay valid. Once the
    // loop ends no surrogate is left, which the unchecked conversion to String relies on.
    __builtin_memcpy(bytes.as_mut_ptr() + s->at, REPLACEMENT_UTF8, 3);
    pos = s->at + 3;
  }
  return string::String::from_utf8_unchecked(
      static_cast<vec::Vec<u8> &&>(bytes));
}

borrow::CowStr to_string_lossy(Wtf8 s) {
  Option<core::wtf8::Surrogate> first = s.next_surrogate(0);
  Slice<const u8> b = s.as_bytes();
  if (first.is_none())
    return borrow::CowStr::borrowed(Str::from_utf8_unchecked(b));
  // The replacement is as long as what it replaces, so the result has exactly b.len() bytes.
  string::String out = string::String::with_capacity(b.len());
  usize pos = 0;
  for (Option<core::wtf8::Surrogate> sur = first; sur.is_some();
       sur = s.next_surrogate(pos)) {
    // The run before the surrogate holds none itself, so it is valid UTF-8. It is empty when the
    // text starts with a surrogate or two stand side by side.
    out.push_str(Str::from_utf8_unchecked(b.subslice(pos, sur->at)));
    out.push(core::char_::REPLACEMENT_CHARACTER);
    pos = sur->at + 3;
  }
  out.push_str(Str::from_utf8_unchecked(b.subslice(pos, b.len())));
  return borrow::CowStr::owned(static_cast<string::String &&>(out));
}

} // namespace velk::alloc::wtf8
