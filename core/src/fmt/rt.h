// The records compiled code builds for the formatting engine: `Arguments`,
// `Argument`, `Placeholder` and `Count`. Their layout is an interface with
// compiled code and must not change.
#pragma once

#include "core/src/cxx/cstddef.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "core/src/str/str.h"

namespace velk::core::fmt {

class Formatter;

// Formatting failed; carries no cause.
struct Error {
  friend constexpr bool operator==(Error, Error) { return true; }
};

using Result = core::result::Result<Unit, Error>;

namespace rt {

// A formatting function: renders the value at `value` into the formatter.
using FormatFn = Result (*)(const void *value, Formatter &f);

// Either a value with its formatting function, or (value null) a 16-bit
// count in the low bits of the second word.
struct Argument {
  const void *value;
  union {
    FormatFn formatter;
    usize count;
  };

  // `value` must not be null.
  [[nodiscard]] static constexpr Argument new_value(const void *value,
                                                    FormatFn formatter) {
    Argument a{value, {}};
    a.formatter = formatter;
    return a;
  }
  [[nodiscard]] static constexpr Argument from_count(u16 count) {
    Argument a{nullptr, {}};
    a.count = count;
    return a;
  }
};
static_assert(sizeof(Argument) == 2 * sizeof(void *));
static_assert(offsetof(Argument, value) == 0);
static_assert(offsetof(Argument, formatter) == sizeof(void *));
static_assert(offsetof(Argument, count) == sizeof(void *));

enum class CountTag : u16 { Is = 0, Param = 1, Implied = 2 };

// A width or precision: fixed (`value`, right after the tag), taken from a
// count argument (`index`), or not given. Only the field the tag names is
// meaningful.
struct Count {
  CountTag tag;
  u16 value;
  usize index;

  [[nodiscard]] static constexpr Count is(u16 v) {
    return Count{CountTag::Is, v, 0};
  }
  [[nodiscard]] static constexpr Count param(usize i) {
    return Count{CountTag::Param, 0, i};
  }
  [[nodiscard]] static constexpr Count implied() {
    return Count{CountTag::Implied, 0, 0};
  }
};
static_assert(sizeof(Count) == 2 * sizeof(void *));
static_assert(offsetof(Count, tag) == 0);
static_assert(offsetof(Count, value) == 2);
static_assert(offsetof(Count, index) == sizeof(void *));

struct Placeholder {
  Count precision;
  Count width;
  usize position;
  u32 flags;
};
static_assert(sizeof(Placeholder) == 6 * sizeof(void *));
static_assert(offsetof(Placeholder, precision) == 0);
static_assert(offsetof(Placeholder, width) == 2 * sizeof(void *));
static_assert(offsetof(Placeholder, position) == 4 * sizeof(void *));
static_assert(offsetof(Placeholder, flags) == 5 * sizeof(void *));

} // namespace rt

// A pre-parsed format description: literal pieces, the arguments, and the
// per-placeholder options (absent, a null pointer, when every placeholder is
// a plain `{}` taken in order). Everything is borrowed.
struct Arguments {
  Slice<const Str> pieces;
  Slice<const rt::Argument> args;
  Slice<const rt::Placeholder> placeholders;

  // Text without placeholders.
  static constexpr Arguments new_const(Slice<const Str> literal_pieces) {
    return Arguments{literal_pieces, {}, {}};
  }
};
static_assert(sizeof(Arguments) == 6 * sizeof(void *));
static_assert(offsetof(Arguments, pieces) == 0);
static_assert(offsetof(Arguments, args) == 2 * sizeof(void *));
static_assert(offsetof(Arguments, placeholders) == 4 * sizeof(void *));

} // namespace velk::core::fmt
