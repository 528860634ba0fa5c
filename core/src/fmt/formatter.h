// The formatting protocol: the `Write` sink interface, `FormattingOptions`,
// the `Formatter` handed to every formatting function, and `core::fmt::write`.
//
// A type takes part in formatting by specialising one of the trait templates
// of core/src/fmt/traits.h (`Display`, `Debug`, `LowerHex`, ...) with a
// static `fmt` function that renders through the formatter:
//
//   struct Celsius { Str digits; };
//   template <> struct velk::core::fmt::Display<Celsius> {
//     static core::fmt::Result fmt(const Celsius& c, core::fmt::Formatter& f) {
//       VELK_TRY(f.pad(c.digits));  // honours width, fill and precision
//       return f.write_str(" C");
//     }
//   };
//
// A sink is any object with `Result write_str(Str)` (and optionally
// `write_char(Char)`); `Write::from(obj)` borrows it as a `Write`:
//
//   struct Collect { Result write_str(Str s); };
//   Collect out;
//   core::fmt::write(core::fmt::Write::from(out), args);
//
// Padding reaches a sink as one `write_char` per fill character. A sink that
// only collects the bytes, and so cannot tell how they were split, may
// declare `static constexpr bool BATCHED_FILL = true;`: rendered through
// `velk::write`, it then receives padding as `write_str` calls of up to 64
// bytes of fill characters, and a floating-point number as one `write_str`
// of its whole rendering (up to 512 bytes) instead of one per part. A
// `Write` borrowed with `Write::from` keeps one `write_char` per fill
// character and one call per part; `Write::collecting` wraps it to batch.
//
// A sink with a buffer of its own can instead lend the engine its free
// room (`Spare`, through `Write::collecting(spare)`): every text that fits
// is copied there in place, fill characters and a float's whole rendering
// included, and only what does not fit reaches the sink, as the very
// write_str or write_char call it would have received otherwise. The sink
// thus ends in the state the plain calls would have left it in, its growth
// and flushes included, with one call into it per overflow instead of one
// per piece.
//
// `args` normally comes from a format string checked at compile time:
// `velk::write<"x = {:>8}">(out, x)` (core/src/fmt/format_args.h).
#pragma once

#include "core/src/char/char.h"
#include "core/src/cxx/concepts.h"
#include "core/src/cxx/cstddef.h"
#include "core/src/fmt/rt.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "core/src/str/str.h"

namespace velk::core::fmt {

// The operation table of a sink, in this fixed order, and nothing else:
// compiled code reads it. `write_str` is the one operation an implementation
// must supply; `default_write_char` and `default_write_fmt` fill the other two
// slots otherwise.
struct WriteVTable {
  Result (*write_str)(void *self, Str s);
  Result (*write_char)(void *self, Char c);
  Result (*write_fmt)(void *self, const Arguments &args);
};
static_assert(sizeof(WriteVTable) == 3 * sizeof(void *));
static_assert(offsetof(WriteVTable, write_str) == 0);
static_assert(offsetof(WriteVTable, write_char) == sizeof(void *));
static_assert(offsetof(WriteVTable, write_fmt) == 2 * sizeof(void *));

struct Spare;

// A borrowed sink: an object and its operation table. Copying a `Write`
// copies the reference, not the sink.
struct Write {
  void *self;
  const WriteVTable *vtable;

  // Borrows `sink`, an object with `Result write_str(Str)` and optionally
  // `Result write_char(Char)` and `Result write_fmt(const Arguments&)`.
  template <class W> [[nodiscard]] static constexpr Write from(W &sink);

  // `inner` as a sink that takes padding in runs: every operation forwards
  // to `inner` unchanged, but the padding operations write fill characters
  // as `write_str` calls of up to 64 bytes instead of one `write_char` each,
  // and a float's parts arrive rendered in one `write_str`.
  // Only for a sink that cannot tell how its bytes were split. Borrows
  // `inner`, which must outlive the result.
  [[nodiscard]] static Write collecting(Write &inner);

  // A sink that writes into the room `spare` lends and sends the rest to
  // `spare.overflow` (see `Spare`). Borrows `spare`, which must outlive the
  // result.
  [[nodiscard]] static Write collecting(Spare &spare);

  Result write_str(Str s) const { return vtable->write_str(self, s); }
  Result write_char(Char c) const { return vtable->write_char(self, c); }
  Result write_fmt(const Arguments &args) const {
    return vtable->write_fmt(self, args);
  }
};
static_assert(sizeof(Write) == 2 * sizeof(void *));
static_assert(offsetof(Write, self) == 0);
static_assert(offsetof(Write, vtable) == sizeof(void *));

// The table of `Write::collecting`, whose `self` is the inner `Write`. The
// padding operations recognise a collecting sink by this table's address:
// not by a flag in the table, which stays three operations, and not by a
// shared marker function in one of its slots, which would receive only the
// sink and so could not reach the sink's own write_str. The address of
// exported data is the same for the program and the library (the library
// reads it from its GOT, so a copy relocation in the program is the one both
// use), where the address of an exported function is not: a non-PIE program
// sees its own PLT entry.
VELK_EXPORT extern const WriteVTable COLLECTING_VTABLE;

inline Write Write::collecting(Write &inner) {
  return Write{static_cast<void *>(&inner), &COLLECTING_VTABLE};
}

// The free room of a sink's own buffer, lent to the engine: a text of n
// bytes with n < `room` is copied to `pos`, and `pos` and `room` move on by
// n; any other text goes to `overflow` with the call the sink would have
// received without the loan (write_str or write_char; fill characters one
// write_char each, a float part by part). `room` is one more than the
// longest text that fits, so that a sink that takes a text in place only
// while it is strictly shorter than its free space can lend exactly that.
//
// Before `overflow` acts it takes back the bytes written at `pos` (its own
// length does not count them yet), and before it returns it lends its room
// again: `pos` and `room` for its buffer as it is then. After the rendering
// the sink takes back what is left. Only the sink that lent the room may
// change that buffer meanwhile.
struct Spare {
  u8 *pos;
  usize room;
  Write overflow;
};

// The table of `Write::collecting(Spare&)`, whose `self` is the `Spare`,
// recognised by its address as COLLECTING_VTABLE is.
VELK_EXPORT extern const WriteVTable SPARE_VTABLE;

inline Write Write::collecting(Spare &spare) {
  return Write{static_cast<void *>(&spare), &SPARE_VTABLE};
}

// The default `write_char`: encodes c as UTF-8 and writes it with
// `write_str`.
VELK_EXPORT Result default_write_char(Write sink, Char c);
// The default `write_fmt`: `core::fmt::write(sink, args)`.
VELK_EXPORT Result default_write_fmt(Write sink, const Arguments &args);

// Renders `args` into `sink`, starting from fresh options. Stops at the first
// error from the sink or from a formatting function; what was written stays
// written.
VELK_EXPORT Result write(Write sink, const Arguments &args);

namespace detail {
template <class W>
concept HasWriteStr = requires(W &w, Str s) {
  { w.write_str(s) } -> cxx::same_as<Result>;
};
template <class W>
concept HasWriteChar = requires(W &w, Char c) {
  { w.write_char(c) } -> cxx::same_as<Result>;
};
template <class W>
concept HasWriteFmt = requires(W &w, const Arguments &a) {
  { w.write_fmt(a) } -> cxx::same_as<Result>;
};

template <class W>
concept DeclaresBatchedFill = requires {
  { W::BATCHED_FILL } -> cxx::convertible_to<bool>;
};
template <class W> constexpr bool batched_fill_of() {
  if constexpr (DeclaresBatchedFill<W>)
    return W::BATCHED_FILL;
  else
    return false;
}

template <class W> struct VELK_HIDDEN WriteThunks {
  static Result write_str(void *self, Str s) {
    return static_cast<W *>(self)->write_str(s);
  }
  static Result write_char(void *self, Char c);
  static Result write_fmt(void *self, const Arguments &args);
};

// The operation table of sink type W. A variable with internal linkage, not
// a static member: a static member of a class template becomes a symbol the
// dynamic linker unifies across objects, which keeps a shared object that
// formats into its own sink type from ever being unloaded.
template <class W>
static constexpr WriteVTable WRITE_VTABLE = {&WriteThunks<W>::write_str,
                                             &WriteThunks<W>::write_char,
                                             &WriteThunks<W>::write_fmt};

// Without a write_char of its own the sink gets what default_write_char
// would pass it, its UTF-8 encoding, written here without the detour.
template <class W> Result WriteThunks<W>::write_char(void *self, Char c) {
  if constexpr (HasWriteChar<W>) {
    return static_cast<W *>(self)->write_char(c);
  } else {
    u8 utf8[4];
    usize n = char_::encode_utf8(c, utf8);
    return static_cast<W *>(self)->write_str(
        Str::from_utf8_unchecked(Slice<const u8>(utf8, n)));
  }
}
template <class W>
Result WriteThunks<W>::write_fmt(void *self, const Arguments &args) {
  if constexpr (HasWriteFmt<W>)
    return static_cast<W *>(self)->write_fmt(args);
  else
    return default_write_fmt(Write{self, &WRITE_VTABLE<W>}, args);
}
} // namespace detail

template <class W> constexpr Write Write::from(W &sink) {
  static_assert(detail::HasWriteStr<W>,
                "a sink needs a member `Result write_str(Str)`");
  return Write{static_cast<void *>(&sink), &detail::WRITE_VTABLE<W>};
}

// Where padding goes relative to the content.
enum class Alignment : u8 { Left = 0, Right = 1, Center = 2 };

// The sign flag of a placeholder: `+` or `-`.
enum class Sign : u8 { Plus, Minus };

// Bits of the flags word of `FormattingOptions` (and of `rt::Placeholder`).
namespace flags {
inline constexpr u32 FILL_MASK = 0x001F'FFFF;
inline constexpr u32 SIGN_PLUS = 1u << 21;
// Encoded by format strings; no operation of this library reads it.
inline constexpr u32 SIGN_MINUS = 1u << 22;
inline constexpr u32 ALTERNATE = 1u << 23;
inline constexpr u32 SIGN_AWARE_ZERO_PAD = 1u << 24;
inline constexpr u32 DEBUG_LOWER_HEX = 1u << 25;
inline constexpr u32 DEBUG_UPPER_HEX = 1u << 26;
inline constexpr u32 WIDTH = 1u << 27;
inline constexpr u32 PRECISION = 1u << 28;
inline constexpr u32 ALIGN_SHIFT = 29;
inline constexpr u32 ALIGN_MASK = 3u << ALIGN_SHIFT;
inline constexpr u32 ALIGN_LEFT = 0u << ALIGN_SHIFT;
inline constexpr u32 ALIGN_RIGHT = 1u << ALIGN_SHIFT;
inline constexpr u32 ALIGN_CENTER = 2u << ALIGN_SHIFT;
inline constexpr u32 ALIGN_UNKNOWN = 3u << ALIGN_SHIFT;
inline constexpr u32 ALWAYS_SET = 1u << 31;
// Space fill, alignment unspecified, no flag.
inline constexpr u32 DEFAULT = ALWAYS_SET | ALIGN_UNKNOWN | u32{' '};
} // namespace flags

// The options of one placeholder: a flags word (fill, alignment, flag bits),
// a width and a precision. Width and precision are 0 whenever their presence
// bit is clear. Setters return *this for chaining.
struct FormattingOptions {
  u32 flags = flags::DEFAULT;
  u16 width = 0;
  u16 precision = 0;

  [[nodiscard]] constexpr Char get_fill() const {
    // The format-string parser stores only scalar values here.
    return char_::from_u32_unchecked(flags & flags::FILL_MASK);
  }
  [[nodiscard]] constexpr Option<Alignment> get_align() const {
    u32 a = (flags & flags::ALIGN_MASK) >> flags::ALIGN_SHIFT;
    if (a == 3)
      return None;
    return Some(static_cast<Alignment>(a));
  }
  [[nodiscard]] constexpr Option<Sign> get_sign() const {
    if (flags & flags::SIGN_PLUS)
      return Some(Sign::Plus);
    if (flags & flags::SIGN_MINUS)
      return Some(Sign::Minus);
    return None;
  }
  [[nodiscard]] constexpr bool get_alternate() const {
    return (flags & flags::ALTERNATE) != 0;
  }
  [[nodiscard]] constexpr bool get_sign_aware_zero_pad() const {
    return (flags & flags::SIGN_AWARE_ZERO_PAD) != 0;
  }
  [[nodiscard]] constexpr bool get_debug_lower_hex() const {
    return (flags & flags::DEBUG_LOWER_HEX) != 0;
  }
  [[nodiscard]] constexpr bool get_debug_upper_hex() const {
    return (flags & flags::DEBUG_UPPER_HEX) != 0;
  }
  [[nodiscard]] constexpr Option<u16> get_width() const {
    if (flags & flags::WIDTH)
      return Some(width);
    return None;
  }
  [[nodiscard]] constexpr Option<u16> get_precision() const {
    if (flags & flags::PRECISION)
      return Some(precision);
    return None;
  }

  // `c` must be a Unicode scalar value.
  constexpr FormattingOptions &fill(Char c) {
    flags = (flags & ~flags::FILL_MASK) | static_cast<u32>(c);
    return *this;
  }
  constexpr FormattingOptions &align(Option<Alignment> a) {
    u32 bits = a.is_some() ? static_cast<u32>(*a) : 3u;
    flags = (flags & ~flags::ALIGN_MASK) | (bits << flags::ALIGN_SHIFT);
    return *this;
  }
  constexpr FormattingOptions &sign(Option<Sign> s) {
    flags &= ~(flags::SIGN_PLUS | flags::SIGN_MINUS);
    if (s.is_some())
      flags |= *s == Sign::Plus ? flags::SIGN_PLUS : flags::SIGN_MINUS;
    return *this;
  }
  constexpr FormattingOptions &alternate(bool on) {
    return set_flag(flags::ALTERNATE, on);
  }
  constexpr FormattingOptions &sign_aware_zero_pad(bool on) {
    return set_flag(flags::SIGN_AWARE_ZERO_PAD, on);
  }
  constexpr FormattingOptions &debug_lower_hex(bool on) {
    return set_flag(flags::DEBUG_LOWER_HEX, on);
  }
  constexpr FormattingOptions &debug_upper_hex(bool on) {
    return set_flag(flags::DEBUG_UPPER_HEX, on);
  }
  constexpr FormattingOptions &set_width(Option<u16> w) {
    set_flag(flags::WIDTH, w.is_some());
    width = w.is_some() ? *w : u16{0};
    return *this;
  }
  constexpr FormattingOptions &set_precision(Option<u16> p) {
    set_flag(flags::PRECISION, p.is_some());
    precision = p.is_some() ? *p : u16{0};
    return *this;
  }

  friend constexpr bool operator==(const FormattingOptions &,
                                   const FormattingOptions &) = default;

private:
  constexpr FormattingOptions &set_flag(u32 bit, bool on) {
    flags = on ? (flags | bit) : (flags & ~bit);
    return *this;
  }
};
static_assert(sizeof(FormattingOptions) == 8);
static_assert(offsetof(FormattingOptions, flags) == 0);
static_assert(offsetof(FormattingOptions, width) == 4);
static_assert(offsetof(FormattingOptions, precision) == 6);

// One piece of a rendered floating-point number.
enum class FormatPartTag : u16 { Zero = 0, Num = 1, Copy = 2 };

struct ByteRun {
  const u8 *ptr;
  usize len;
};

// A run of zeros, a small number (rendered in decimal) or literal bytes.
struct FormatPart {
  FormatPartTag tag;
  union {
    usize zeros;
    u16 num;
    ByteRun copy;
  };

  [[nodiscard]] static constexpr FormatPart zero(usize count) {
    FormatPart p{FormatPartTag::Zero, {}};
    p.zeros = count;
    return p;
  }
  [[nodiscard]] static constexpr FormatPart number(u16 v) {
    FormatPart p{FormatPartTag::Num, {}};
    p.num = v;
    return p;
  }
  [[nodiscard]] static constexpr FormatPart bytes(Slice<const u8> b) {
    FormatPart p{FormatPartTag::Copy, {}};
    p.copy = ByteRun{b.as_ptr(), b.len()};
    return p;
  }
  [[nodiscard]] static FormatPart bytes(Str s) { return bytes(s.as_bytes()); }

  // The number of bytes this part renders to.
  [[nodiscard]] constexpr usize len() const {
    switch (tag) {
    case FormatPartTag::Zero:
      return zeros;
    case FormatPartTag::Num:
      return num_digits(num);
    case FormatPartTag::Copy:
      return copy.len;
    }
    return 0;
  }

  // Renders the part into the start of `out` and returns the length
  // written, or nothing (and `out` partly written) when `out` is too short.
  [[nodiscard]] VELK_EXPORT Option<usize> write(Slice<u8> out) const;

  // Decimal digits of v: 1 for 0. Branch-free: each of the two masked sums
  // carries into bit 17 exactly when v crosses a power of ten.
  [[nodiscard]] static constexpr usize num_digits(u16 v) {
    if (v == 0)
      return 1;
    u32 x = v;
    return static_cast<usize>((((x + 0x5FFF6) & (x + 0x7FF9C)) ^
                               ((x + 0xDFC18) & (x + 0x7D8F0))) >>
                              17) +
           1;
  }
};
static_assert(sizeof(FormatPart) == 3 * sizeof(void *));
static_assert(offsetof(FormatPart, zeros) == sizeof(void *));

// A rendered number: a sign (possibly empty) and its parts.
struct FormattedParts {
  Str sign;
  Slice<const FormatPart> parts;

  // Rendered length in bytes.
  [[nodiscard]] constexpr usize len() const {
    usize n = sign.len();
    for (const FormatPart &p : parts)
      n += p.len();
    return n;
  }

  // Renders the sign and every part into the start of `out` and returns
  // the length written, or nothing when `out` is too short.
  [[nodiscard]] VELK_EXPORT Option<usize> write(Slice<u8> out) const;
};

class DebugStruct;
class DebugTuple;
class DebugList;
class DebugSet;
class DebugMap;
struct DebugValue;

// The sink and the options of the current placeholder, handed to every
// formatting function. Does not own its sink. Implements the sink interface
// itself, so `Write::from(f)` borrows it as a `Write`.
class Formatter {
public:
  // A formatter over `sink` with fresh options (flags 0xE0000020, width 0,
  // precision 0).
  explicit constexpr Formatter(Write sink) : buf(sink), opts() {}
  constexpr Formatter(Write sink, FormattingOptions options)
      : buf(sink), opts(options) {}

  // Forward to the sink unchanged, without padding.
  Result write_str(Str s) { return buf.write_str(s); }
  Result write_char(Char c) { return buf.write_char(c); }
  Result write_fmt(const Arguments &args) { return buf.write_fmt(args); }

  // Writes `s` honouring precision (the most characters kept), width, fill
  // and alignment (left when unspecified). Used by every string-like
  // `Display`.
  VELK_EXPORT Result pad(Str s);

  // Writes an already rendered magnitude `digits` with its sign ('-' when
  // !is_nonnegative, '+' with the plus flag), `prefix` (only in alternate
  // form), width, fill and alignment (right when unspecified), or zeros
  // between prefix and digits with sign-aware zero padding.
  VELK_EXPORT Result pad_integral(bool is_nonnegative, Str prefix, Str digits);

  // Writes `parts` with width, fill, alignment (right when unspecified) and
  // sign-aware zero padding.
  VELK_EXPORT Result pad_formatted_parts(const FormattedParts &parts);

  // Writes `parts` to `sink` without padding.
  VELK_EXPORT static Result write_formatted_parts(Write sink,
                                                  const FormattedParts &parts);

  // The fill character, bits 0-20 of the flags.
  [[nodiscard]] constexpr Char fill() const { return opts.get_fill(); }
  [[nodiscard]] constexpr Option<Alignment> align() const {
    return opts.get_align();
  }
  [[nodiscard]] constexpr bool sign_plus() const {
    return (opts.flags & flags::SIGN_PLUS) != 0;
  }
  [[nodiscard]] constexpr bool sign_minus() const {
    return (opts.flags & flags::SIGN_MINUS) != 0;
  }
  [[nodiscard]] constexpr bool alternate() const {
    return opts.get_alternate();
  }
  [[nodiscard]] constexpr bool sign_aware_zero_pad() const {
    return opts.get_sign_aware_zero_pad();
  }
  [[nodiscard]] constexpr bool debug_lower_hex() const {
    return opts.get_debug_lower_hex();
  }
  [[nodiscard]] constexpr bool debug_upper_hex() const {
    return opts.get_debug_upper_hex();
  }
  [[nodiscard]] constexpr Option<usize> width() const {
    if (opts.flags & flags::WIDTH)
      return Some(usize{opts.width});
    return None;
  }
  [[nodiscard]] constexpr Option<usize> precision() const {
    if (opts.flags & flags::PRECISION)
      return Some(usize{opts.precision});
    return None;
  }

  // The debug builders (core/src/fmt/builders.h). `debug_struct` and
  // `debug_tuple` write `name`; the others their opening bracket.
  [[nodiscard]] DebugStruct debug_struct(Str name);
  [[nodiscard]] DebugTuple debug_tuple(Str name);
  [[nodiscard]] DebugList debug_list();
  [[nodiscard]] DebugSet debug_set();
  [[nodiscard]] DebugMap debug_map();

  // A struct built, fed field by field and finished in one call.
  template <class T1>
  Result debug_struct_field1_finish(Str name, Str n1, const T1 &v1);
  template <class T1, class T2>
  Result debug_struct_field2_finish(Str name, Str n1, const T1 &v1, Str n2,
                                    const T2 &v2);
  template <class T1, class T2, class T3>
  Result debug_struct_field3_finish(Str name, Str n1, const T1 &v1, Str n2,
                                    const T2 &v2, Str n3, const T3 &v3);
  template <class T1, class T2, class T3, class T4>
  Result debug_struct_field4_finish(Str name, Str n1, const T1 &v1, Str n2,
                                    const T2 &v2, Str n3, const T3 &v3, Str n4,
                                    const T4 &v4);
  template <class T1, class T2, class T3, class T4, class T5>
  Result debug_struct_field5_finish(Str name, Str n1, const T1 &v1, Str n2,
                                    const T2 &v2, Str n3, const T3 &v3, Str n4,
                                    const T4 &v4, Str n5, const T5 &v5);
  // As the above for any number of fields. `names` and `values` must have
  // the same length; an equality assertion panics otherwise.
  VELK_EXPORT Result debug_struct_fields_finish(Str name,
                                                Slice<const Str> names,
                                                Slice<const DebugValue> values);

  // A tuple built, fed field by field and finished in one call.
  template <class T1> Result debug_tuple_field1_finish(Str name, const T1 &v1);
  template <class T1, class T2>
  Result debug_tuple_field2_finish(Str name, const T1 &v1, const T2 &v2);
  template <class T1, class T2, class T3>
  Result debug_tuple_field3_finish(Str name, const T1 &v1, const T2 &v2,
                                   const T3 &v3);
  template <class T1, class T2, class T3, class T4>
  Result debug_tuple_field4_finish(Str name, const T1 &v1, const T2 &v2,
                                   const T3 &v3, const T4 &v4);
  template <class T1, class T2, class T3, class T4, class T5>
  Result debug_tuple_field5_finish(Str name, const T1 &v1, const T2 &v2,
                                   const T3 &v3, const T4 &v4, const T5 &v5);
  VELK_EXPORT Result debug_tuple_fields_finish(Str name,
                                               Slice<const DebugValue> values);

  [[nodiscard]] constexpr const FormattingOptions &options() const {
    return opts;
  }
  constexpr void set_options(FormattingOptions options) { opts = options; }
  [[nodiscard]] constexpr Write sink() const { return buf; }

private:
  friend Result write(Write sink, const Arguments &args);
  friend struct FormatterLayout;

  // `count` fill characters: one write_char each, or runs through
  // write_str for a collecting sink (`Write::collecting`), or in place in
  // a sink's spare room.
  Result write_fill(u16 count);
  // write_fill for such sinks.
  [[gnu::noinline]] Result write_fill_runs(u16 count);
  [[gnu::noinline]] Result write_fill_spare(u16 count);
  // pad_integral once `padding` (> 0) fill or zero characters are needed;
  // `sign` is 0 for none. Out of line to keep the unpadded path short.
  [[gnu::noinline]] Result pad_integral_padded(Char sign, Str prefix,
                                               bool with_prefix, Str digits,
                                               u16 padding);
  // The share of `padding` that goes before the content; `fallback` stands
  // in for an unspecified alignment.
  [[nodiscard]] u16 padding_before(u16 padding, Alignment fallback) const;

  Write buf;
  FormattingOptions opts;
};
struct FormatterLayout {
  static_assert(sizeof(Formatter) == 3 * sizeof(void *));
  static_assert(offsetof(Formatter, buf) == 0);
  static_assert(offsetof(Formatter, opts) == 2 * sizeof(void *));
};

// Formats `address` as "0x" and lower-case hexadecimal digits; in alternate
// form zero-padded to 18 characters unless a width is given. Used by every
// pointer formatting.
VELK_EXPORT Result pointer_fmt_inner(usize address, Formatter &f);

// A nested rendering with fresh options; the outer options are not applied.
template <> struct Display<Arguments> {
  static Result fmt(const Arguments &args, Formatter &f) {
    return core::fmt::write(f.sink(), args);
  }
};
template <> struct Debug<Arguments> {
  static Result fmt(const Arguments &args, Formatter &f) {
    return core::fmt::write(f.sink(), args);
  }
};

template <> struct Display<Error> {
  VELK_EXPORT static Result fmt(const Error &e, Formatter &f);
};
template <> struct Debug<Error> {
  VELK_EXPORT static Result fmt(const Error &e, Formatter &f);
};

} // namespace velk::core::fmt

// The builders complete the declarations above; every user of a formatter
// can build debug forms.
#include "core/src/fmt/builders.h"
