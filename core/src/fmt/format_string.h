// Compile-time parsing of format strings: `FormatString`, the template
// argument that carries a format string, and `parse`, which splits it into
// literal text and placeholder options or names the first error.
//
// The grammar of a placeholder:
//
//   '{' [position] [':' [[fill] align] [sign] ['#'] ['0'] [width]
//                       ['.' precision] [trait]] '}'
//   align     := '<' | '^' | '>'
//   sign      := '+' | '-'
//   width     := count
//   precision := count | '*'
//   count     := integer | integer '$'      (a fixed value or an argument)
//   trait     := '' | '?' | 'x?' | 'X?' | 'x' | 'X' | 'o' | 'b' | 'e' | 'E'
//              | 'p'
//
// '{{' and '}}' stand for literal braces. A placeholder without a position
// takes the next argument in order; '.*' first takes the next argument as
// the precision, then the value. Every argument must be used.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/primitive.h"
#include "core/src/str/validations.h"

namespace velk::core::fmt {

// A format string passed as a template argument: `format_args<"{}">(x)`.
template <usize N> struct FormatString {
  char text[N];

  consteval FormatString(const char (&s)[N]) { // NOLINT: from literals
    for (usize i = 0; i < N; ++i)
      text[i] = s[i];
  }
  [[nodiscard]] static constexpr usize len() { return N - 1; }
};

namespace format_string {

// Which trait formats a placeholder's value.
enum class Trait : u8 {
  Display,
  Debug,
  LowerHex,
  UpperHex,
  Octal,
  Binary,
  LowerExp,
  UpperExp,
  Pointer,
};

enum class ParseError : u8 {
  None,
  UnmatchedClose,
  UnclosedOpen,
  InvalidSpec,
  MissingPrecision,
  UnknownTrait,
  NamedArgument,
  PositionOutOfRange,
  CountPositionOutOfRange,
  TooFewArguments,
  TooManyArguments,
  CountTooLarge,
};

enum class CountKind : u8 { Implied, Is, Param };

// A width or precision as written: absent, a fixed value, or the index of
// the argument that holds it.
struct CountSpec {
  CountKind kind = CountKind::Implied;
  usize value = 0;
};

struct PlaceholderSpec {
  usize arg = 0;
  Trait trait = Trait::Display;
  u32 flags = flags::DEFAULT;
  CountSpec width;
  CountSpec precision;
};

// The parse of a format string of N bytes (terminator included) for NARGS
// arguments. Piece k is the literal text before placeholder k; a last piece
// holds the text after the last placeholder when it is not empty.
struct ParseHead {
  ParseError error = ParseError::None;
  usize error_at = 0;
  usize text_len = 0;
  usize piece_count = 0;
  usize placeholder_count = 0;
};

template <usize N> struct Parsed : ParseHead {
  char text[N] = {};
  usize piece_start[N] = {};
  usize piece_len[N] = {};
  PlaceholderSpec placeholders[N] = {};
};

// Where the parser writes: the counts and the arrays of a `Parsed<N>`. The
// parser itself is one class for every length and argument count, so each
// format string costs an evaluation, not the instantiation of a parser.
struct ParseOut {
  ParseHead &head;
  char *text;
  usize *piece_start;
  usize *piece_len;
  PlaceholderSpec *placeholders;
  // One flag per argument: used by some placeholder.
  bool *used;
};

inline constexpr usize MAX_COUNT = 0xFFFF;

class Parser {
public:
  // Parses the `length` bytes at `s` for `arg_count` arguments into `dest`.
  constexpr Parser(const char *s, usize length, usize arg_count, ParseOut dest)
      : src(s), len(length), nargs(arg_count), out(dest.head), text(dest.text),
        piece_start(dest.piece_start), piece_len(dest.piece_len),
        placeholders(dest.placeholders), used(dest.used) {}

  constexpr void run() {
    usize piece_from = 0;
    while (pos < len) {
      char c = src[pos];
      if (c == '{' && peek(1) == '{') {
        push_text('{');
        pos += 2;
      } else if (c == '}' && peek(1) == '}') {
        push_text('}');
        pos += 2;
      } else if (c == '}') {
        fail(ParseError::UnmatchedClose);
        return;
      } else if (c == '{') {
        push_piece(piece_from);
        ++pos;
        if (!placeholder())
          return;
        piece_from = out.text_len;
      } else {
        push_text(c);
        ++pos;
      }
    }
    if (out.text_len > piece_from)
      push_piece(piece_from);
    for (usize i = 0; i < nargs; ++i) {
      if (!used[i]) {
        pos = len;
        fail(ParseError::TooManyArguments);
        return;
      }
    }
  }

private:
  [[nodiscard]] constexpr char peek(usize ahead) const {
    return pos + ahead < len ? src[pos + ahead] : '\0';
  }
  [[nodiscard]] constexpr bool at(char c) const {
    return pos < len && src[pos] == c;
  }
  constexpr void fail(ParseError e) {
    if (out.error == ParseError::None) {
      out.error = e;
      out.error_at = pos;
    }
  }
  constexpr bool failed(ParseError e) {
    fail(e);
    return false;
  }
  constexpr void push_text(char c) { text[out.text_len++] = c; }
  constexpr void push_piece(usize from) {
    piece_start[out.piece_count] = from;
    piece_len[out.piece_count] = out.text_len - from;
    ++out.piece_count;
  }

  [[nodiscard]] static constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
  }
  [[nodiscard]] static constexpr bool is_ident_start(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  }

  // Decimal digits at pos; saturates far above any valid value.
  constexpr usize integer() {
    usize v = 0;
    while (pos < len && is_digit(src[pos])) {
      if (v < (usize{1} << 40))
        v = v * 10 + static_cast<usize>(src[pos] - '0');
      ++pos;
    }
    return v;
  }

  // The scalar value of the UTF-8 sequence at pos and its length, or length
  // 0 for a malformed one.
  struct Decoded {
    u32 scalar;
    usize len;
  };
  [[nodiscard]] constexpr Decoded decode_at(usize i) const {
    if (i >= len)
      return {0, 0};
    usize taken = 0;
    usize n = str::validations::sequence_width(src + i, len - i, &taken);
    if (n == 0)
      return {0, 0};
    // The decoder reads bytes; a character pointer cannot become a byte
    // pointer in a constant evaluation, so the sequence is copied.
    u8 bytes[4] = {};
    for (usize k = 0; k < n; ++k)
      bytes[k] = static_cast<u8>(src[i + k]);
    str::validations::ByteIter it{bytes, bytes + n};
    return {*str::validations::next_code_point(it), n};
  }

  [[nodiscard]] static constexpr bool is_align(char c) {
    return c == '<' || c == '^' || c == '>';
  }
  [[nodiscard]] static constexpr u32 align_bits(char c) {
    return c == '<'   ? flags::ALIGN_LEFT
           : c == '>' ? flags::ALIGN_RIGHT
                      : flags::ALIGN_CENTER;
  }

  constexpr bool use_arg(usize i, ParseError out_of_range) {
    if (i >= nargs)
      return failed(out_of_range);
    used[i] = true;
    return true;
  }

  // A width or precision count at pos (a fixed value or "N$").
  constexpr bool count(CountSpec &c) {
    usize start = pos;
    usize v = integer();
    if (at('$')) {
      ++pos;
      c = CountSpec{CountKind::Param, v};
      if (v >= nargs) {
        pos = start;
        return failed(ParseError::CountPositionOutOfRange);
      }
      used[v] = true;
      return true;
    }
    if (v > MAX_COUNT) {
      pos = start;
      return failed(ParseError::CountTooLarge);
    }
    c = CountSpec{CountKind::Is, v};
    return true;
  }

  // After '{': the rest of one placeholder, up to and including '}'.
  constexpr bool placeholder() {
    PlaceholderSpec ph;
    bool explicit_position = false;
    usize position_at = pos;
    if (pos < len && is_digit(src[pos])) {
      ph.arg = integer();
      explicit_position = true;
    } else if (pos < len && is_ident_start(src[pos])) {
      return failed(ParseError::NamedArgument);
    }
    bool precision_star = false;
    if (at(':')) {
      ++pos;
      if (!spec(ph, precision_star))
        return false;
    }
    if (pos >= len)
      return failed(ParseError::UnclosedOpen);
    if (!at('}'))
      return failed(ParseError::InvalidSpec);
    ++pos;

    if (precision_star) {
      if (next_arg >= nargs)
        return failed(ParseError::TooFewArguments);
      ph.precision = CountSpec{CountKind::Param, next_arg};
      used[next_arg++] = true;
    }
    if (explicit_position) {
      if (ph.arg >= nargs) {
        pos = position_at;
        return failed(ParseError::PositionOutOfRange);
      }
    } else {
      if (next_arg >= nargs)
        return failed(ParseError::TooFewArguments);
      ph.arg = next_arg++;
    }
    used[ph.arg] = true;
    if (ph.width.kind != CountKind::Implied)
      ph.flags |= flags::WIDTH;
    if (precision_star || ph.precision.kind != CountKind::Implied)
      ph.flags |= flags::PRECISION;
    placeholders[out.placeholder_count++] = ph;
    return true;
  }

  // After ':': the format spec, stopping before '}'.
  constexpr bool spec(PlaceholderSpec &ph, bool &precision_star) {
    Decoded first = decode_at(pos);
    if (first.len != 0 && first.scalar != '{' && first.scalar != '}' &&
        pos + first.len < len && is_align(src[pos + first.len])) {
      ph.flags = (ph.flags & ~(flags::FILL_MASK | flags::ALIGN_MASK)) |
                 first.scalar | align_bits(src[pos + first.len]);
      pos += first.len + 1;
    } else if (pos < len && is_align(src[pos])) {
      ph.flags = (ph.flags & ~flags::ALIGN_MASK) | align_bits(src[pos]);
      ++pos;
    }
    if (at('+')) {
      ph.flags |= flags::SIGN_PLUS;
      ++pos;
    } else if (at('-')) {
      ph.flags |= flags::SIGN_MINUS;
      ++pos;
    }
    if (at('#')) {
      ph.flags |= flags::ALTERNATE;
      ++pos;
    }
    if (at('0') && peek(1) != '$') {
      ph.flags |= flags::SIGN_AWARE_ZERO_PAD;
      ++pos;
    }
    if (pos < len && is_digit(src[pos])) {
      if (!count(ph.width))
        return false;
    } else if (pos < len && is_ident_start(src[pos])) {
      usize ident = pos;
      while (pos < len && (is_ident_start(src[pos]) || is_digit(src[pos])))
        ++pos;
      bool named_count = at('$');
      pos = ident;
      if (named_count)
        return failed(ParseError::NamedArgument);
    }
    if (at('.')) {
      ++pos;
      if (at('*')) {
        precision_star = true;
        ++pos;
      } else if (pos < len && is_digit(src[pos])) {
        if (!count(ph.precision))
          return false;
      } else if (pos < len && is_ident_start(src[pos])) {
        return failed(ParseError::NamedArgument);
      } else {
        return failed(ParseError::MissingPrecision);
      }
    }
    return trait(ph);
  }

  constexpr bool trait(PlaceholderSpec &ph) {
    usize start = pos;
    if (at('?')) {
      ph.trait = Trait::Debug;
      ++pos;
      return true;
    }
    if ((at('x') || at('X')) && peek(1) == '?') {
      ph.trait = Trait::Debug;
      ph.flags |= at('x') ? flags::DEBUG_LOWER_HEX : flags::DEBUG_UPPER_HEX;
      pos += 2;
      return true;
    }
    while (pos < len && (is_ident_start(src[pos]) || is_digit(src[pos])))
      ++pos;
    usize n = pos - start;
    if (n == 0)
      return true;
    if (n == 1) {
      switch (src[start]) {
      case 'x':
        ph.trait = Trait::LowerHex;
        return true;
      case 'X':
        ph.trait = Trait::UpperHex;
        return true;
      case 'o':
        ph.trait = Trait::Octal;
        return true;
      case 'b':
        ph.trait = Trait::Binary;
        return true;
      case 'e':
        ph.trait = Trait::LowerExp;
        return true;
      case 'E':
        ph.trait = Trait::UpperExp;
        return true;
      case 'p':
        ph.trait = Trait::Pointer;
        return true;
      default:
        break;
      }
    }
    pos = start;
    return failed(ParseError::UnknownTrait);
  }

  const char *src;
  usize len;
  usize nargs;
  ParseHead &out;
  char *text;
  usize *piece_start;
  usize *piece_len;
  PlaceholderSpec *placeholders;
  bool *used;
  usize pos = 0;
  usize next_arg = 0;
};

// Parses `s` for `nargs` arguments; the result names the first error and the
// byte offset where it was found.
template <usize N, usize NARGS>
[[nodiscard]] constexpr Parsed<N> parse(const FormatString<N> &s) {
  Parsed<N> out;
  bool used[NARGS + 1] = {};
  Parser(s.text, N - 1, NARGS,
         ParseOut{out, out.text, out.piece_start, out.piece_len,
                  out.placeholders, used})
      .run();
  return out;
}

// Makes a parse error a compile error with a readable message; the error's
// byte offset shows in the instantiation (`report<Error, Offset>`).
template <ParseError E, usize AT> constexpr bool report() {
  static_assert(E != ParseError::UnmatchedClose,
                "format string: unmatched '}' (write '}}' for a literal "
                "brace)");
  static_assert(E != ParseError::UnclosedOpen,
                "format string: unclosed '{' (write '{{' for a literal "
                "brace)");
  static_assert(E != ParseError::InvalidSpec,
                "format string: invalid format spec; expected "
                "[[fill]align][sign]['#']['0'][width]['.'precision][trait] "
                "then '}'");
  static_assert(E != ParseError::MissingPrecision,
                "format string: expected a precision after '.'");
  static_assert(E != ParseError::UnknownTrait,
                "format string: unknown format trait; expected one of ?, "
                "x?, X?, x, X, o, b, e, E, p");
  static_assert(E != ParseError::NamedArgument,
                "format string: named arguments are not supported; use "
                "positions such as {0} or {:1$}");
  static_assert(E != ParseError::PositionOutOfRange,
                "format string: argument position out of range");
  static_assert(E != ParseError::CountPositionOutOfRange,
                "format string: width or precision argument position out of "
                "range");
  static_assert(E != ParseError::TooFewArguments,
                "format string: too few arguments for its placeholders");
  static_assert(E != ParseError::TooManyArguments,
                "format string: too many arguments (an argument is never "
                "used)");
  static_assert(E != ParseError::CountTooLarge,
                "format string: width or precision does not fit in 16 bits");
  static_assert(E <= ParseError::CountTooLarge, "format string: invalid");
  return E == ParseError::None;
}

} // namespace format_string
} // namespace velk::core::fmt
