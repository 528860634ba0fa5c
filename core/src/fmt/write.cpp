// `core::fmt::write`: the walk over pieces, placeholders and arguments.
#include "core/src/fmt/formatter.h"

#include "core/src/fmt/spare_put.h"

namespace velk::core::fmt {

// The producer guarantees the placeholder positions and count indices, so
// those are not range-checked.
static u16 resolve_count(const rt::Count &c, Slice<const rt::Argument> args) {
  switch (c.tag) {
  case rt::CountTag::Is:
    return c.value;
  case rt::CountTag::Param:
    return static_cast<u16>(args.get_unchecked(c.index).count);
  case rt::CountTag::Implied:
    return 0;
  }
  return 0;
}

// The piece before argument or placeholder i. A list with fewer pieces than
// that breaks the producer's promise; the missing pieces count as empty
// rather than being read past the end.
[[gnu::always_inline]] static inline Result
write_piece(Write sink, Slice<const Str> pieces, usize i) {
  if (i >= pieces.len())
    return Ok();
  Str piece = pieces.get_unchecked(i);
  if (piece.is_empty())
    return Ok();
  return detail::put_str(sink, piece);
}

Result write(Write sink, const Arguments &args) {
  Formatter f(sink);
  usize done = 0;
  if (args.placeholders.as_ptr() == nullptr) {
    for (const rt::Argument &arg : args.args) {
      VELK_TRY(write_piece(sink, args.pieces, done));
      VELK_TRY(arg.formatter(arg.value, f));
      ++done;
    }
  } else {
    for (const rt::Placeholder &ph : args.placeholders) {
      VELK_TRY(write_piece(sink, args.pieces, done));
      f.opts.flags = ph.flags;
      f.opts.width = resolve_count(ph.width, args.args);
      f.opts.precision = resolve_count(ph.precision, args.args);
      const rt::Argument &arg = args.args.get_unchecked(ph.position);
      VELK_TRY(arg.formatter(arg.value, f));
      ++done;
    }
  }
  if (args.pieces.len() > done)
    VELK_TRY(detail::put_str(sink, args.pieces.get_unchecked(done)));
  return Ok();
}

} // namespace velk::core::fmt
