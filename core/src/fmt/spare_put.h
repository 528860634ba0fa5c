// The engine's own writes into a sink: in place when the sink lent room
// that the text fits in, else the sink's call (for a collecting wrapper the
// call of the sink it wraps). For the padding operations and the walk of
// `core::fmt::write`, which would otherwise reach the lent room, or the
// wrapped sink, through one more indirect call per piece.
#pragma once

#include "core/src/char/char.h"
#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/mem/copy_short.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"
#include "core/src/str/str.h"

namespace velk::core::fmt::detail {

[[gnu::always_inline]] inline void put_in_place(Spare &spare, const u8 *bytes,
                                                usize n) {
  mem::copy_short(spare.pos, bytes, n);
  spare.pos += n;
  spare.room -= n;
}

// `sink.write_str(s)`, or its effect.
[[gnu::always_inline]] inline Result put_str(Write sink, Str s) {
  if (sink.vtable == &SPARE_VTABLE) {
    Spare &spare = *static_cast<Spare *>(sink.self);
    if (VELK_LIKELY(s.len() < spare.room)) {
      put_in_place(spare, s.as_bytes().as_ptr(), s.len());
      return Ok();
    }
    return spare.overflow.write_str(s);
  }
  // A collecting wrapper would only forward the call.
  if (sink.vtable == &COLLECTING_VTABLE)
    return static_cast<const Write *>(sink.self)->write_str(s);
  return sink.write_str(s);
}

// `sink.write_char(c)`, or its effect.
[[gnu::always_inline]] inline Result put_char(Write sink, Char c) {
  if (sink.vtable == &SPARE_VTABLE) {
    Spare &spare = *static_cast<Spare *>(sink.self);
    u8 utf8[4];
    usize n = char_::encode_utf8(c, utf8);
    if (VELK_LIKELY(n < spare.room)) {
      for (usize i = 0; i < n; ++i)
        spare.pos[i] = utf8[i];
      spare.pos += n;
      spare.room -= n;
      return Ok();
    }
    return spare.overflow.write_char(c);
  }
  if (sink.vtable == &COLLECTING_VTABLE)
    return static_cast<const Write *>(sink.self)->write_char(c);
  return sink.write_char(c);
}

} // namespace velk::core::fmt::detail
