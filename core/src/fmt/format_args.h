// Formatting from C++: format strings checked at compile time and lowered
// into the static tables the formatting engine walks.
//
//   velk::write<"{} + {} = {:>4}">(sink, a, b, a + b);  // into any sink
//   VELK_PANIC("bad index {}", i);              // core/src/macros/panic.h
//   velk::format<"x = {:#x}">(x);               // alloc/src/fmt.h, a String
//
// The format string is a template argument. It is parsed while compiling
// (grammar in core/src/fmt/format_string.h); its literal pieces and its
// placeholder records become one constant object with internal linkage in
// the caller's object, and nothing else is made per string: the front ends
// are always inlined, and pass the tables and the arguments (scalars and
// string views in registers) to a builder keyed on the argument types alone,
// which packs them for the type-erased engine of the library. A program's
// objects thus hold no weak, unique or exported symbol per format string,
// and a shared object that formats can be unloaded. A malformed string, a
// position or count out of range, too few or too many arguments, or an
// argument type without the trait a placeholder names is a compile error
// that says which.
//
// A type takes part by specialising the trait templates of
// core/src/fmt/traits.h:
//
//   struct Point { i32 x, y; };
//   template <> struct velk::core::fmt::Display<Point> {
//     static core::fmt::Result fmt(const Point& p, core::fmt::Formatter& f) {
//       return velk::write<"({}, {})">(f, p.x, p.y);
//     }
//   };
//
// '{}' then formats a Point; '{:?}' would need `Debug<Point>`. String views,
// characters, booleans, the empty tuple, integers, floating-point numbers
// (core/src/fmt/float.h) and pointers ('{:p}') are formatted by the library; a
// char array (a string literal) formats as the text before its first NUL. A
// width or precision taken from an argument
// ('{:1$}', '{:.*}') must be an integer from 0 to 65535; another value
// panics with "Formatting argument out of range" when the argument list is
// built.
#pragma once

#include "core/src/cxx/concepts.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/cxx/utility.h"
#include "core/src/fmt/debug_forms.h"
#include "core/src/fmt/float.h"
#include "core/src/fmt/format_string.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/num.h"
#include "core/src/fmt/pointer.h"
#include "core/src/fmt/rt.h"
#include "core/src/fmt/text.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"
#include "core/src/str/str.h"

namespace velk::core::fmt {

namespace format_string {

// What an entry of the argument list does: format its value with a trait,
// or hold a width or precision.
enum class EntryKind : u8 {
  Display,
  Debug,
  LowerHex,
  UpperHex,
  Octal,
  Binary,
  LowerExp,
  UpperExp,
  Pointer,
  Count,
};

struct Entry {
  usize arg = 0;
  EntryKind kind = EntryKind::Display;
};

template <usize N> struct Lowered {
  static constexpr usize MAX_ENTRIES = 3 * N;
  Entry entries[MAX_ENTRIES] = {};
  usize entry_count = 0;
  rt::Placeholder placeholders[N] = {};
  // False when every placeholder is a plain one taken in order; the
  // placeholder view is then absent.
  bool needs_placeholders = false;
};

[[nodiscard]] constexpr EntryKind kind_of(Trait t) {
  return static_cast<EntryKind>(static_cast<u8>(t));
}

// The argument list holds, for each argument in order, one entry per trait
// it is formatted with (in order of first use), then one count entry if it
// supplies a width or precision. Placeholder positions and count indices
// refer to these entries.
template <usize N, usize NARGS>
[[nodiscard]] constexpr Lowered<N> lower(const Parsed<N> &p) {
  Lowered<N> out;
  for (usize a = 0; a < NARGS; ++a) {
    for (usize i = 0; i < p.placeholder_count; ++i) {
      const PlaceholderSpec &ph = p.placeholders[i];
      if (ph.arg != a)
        continue;
      EntryKind k = kind_of(ph.trait);
      bool seen = false;
      for (usize e = 0; e < out.entry_count; ++e)
        seen = seen || (out.entries[e].arg == a && out.entries[e].kind == k);
      if (!seen)
        out.entries[out.entry_count++] = Entry{a, k};
    }
    bool counts = false;
    for (usize i = 0; i < p.placeholder_count; ++i) {
      const PlaceholderSpec &ph = p.placeholders[i];
      counts =
          counts ||
          (ph.width.kind == CountKind::Param && ph.width.value == a) ||
          (ph.precision.kind == CountKind::Param && ph.precision.value == a);
    }
    if (counts)
      out.entries[out.entry_count++] = Entry{a, EntryKind::Count};
  }

  auto find = [&out](usize arg, EntryKind k) {
    for (usize e = 0; e < out.entry_count; ++e)
      if (out.entries[e].arg == arg && out.entries[e].kind == k)
        return e;
    return out.entry_count;
  };
  auto to_count = [&find](const CountSpec &c) {
    switch (c.kind) {
    case CountKind::Is:
      return rt::Count::is(static_cast<u16>(c.value));
    case CountKind::Param:
      return rt::Count::param(find(c.value, EntryKind::Count));
    case CountKind::Implied:
      break;
    }
    return rt::Count::implied();
  };

  out.needs_placeholders = p.placeholder_count != out.entry_count;
  for (usize i = 0; i < p.placeholder_count; ++i) {
    const PlaceholderSpec &ph = p.placeholders[i];
    usize position = find(ph.arg, kind_of(ph.trait));
    out.placeholders[i] = rt::Placeholder{
        to_count(ph.precision), to_count(ph.width), position, ph.flags};
    if (position != i || ph.flags != flags::DEFAULT ||
        ph.width.kind != CountKind::Implied ||
        ph.precision.kind != CountKind::Implied)
      out.needs_placeholders = true;
  }
  return out;
}

// The constant data of one lowered format string, laid out as a header and
// then its arrays, so that code keyed on the argument types alone can walk
// any string's tables through a pointer to the header:
//
//   SpecHead                   8 bytes
//   Str pieces[P]              at SPEC_PIECES_AT
//   rt::Placeholder ph[H]      after the pieces
//   SpecEntry entries[E]       after the placeholders
//   char text[T]               the unescaped text the pieces point into
struct SpecHead {
  u32 piece_count;
  // 0 when the placeholder view is absent.
  u16 placeholder_count;
  u16 entry_count;
};
static_assert(sizeof(SpecHead) == 8);

// One entry of the argument list: which argument, formatted how.
struct SpecEntry {
  u8 arg;
  EntryKind kind;
};

inline constexpr usize SPEC_PIECES_AT = sizeof(SpecHead);
// At most one entry per kind and argument.
inline constexpr usize MAX_ENTRIES_PER_ARG = 10;
inline constexpr usize MAX_ARGS = 255;

template <class T, usize K> struct Run { T items[K]; };
template <class T> struct Run<T, 0> {};

template <usize P, usize H, usize E, usize T> struct Spec {
  SpecHead head;
  [[no_unique_address]] Run<Str, P> pieces;
  [[no_unique_address]] Run<rt::Placeholder, H> placeholders;
  [[no_unique_address]] Run<SpecEntry, E> entries;
  Run<char, T> text;
};

// The parse and lowering of format string S for NARGS arguments. Only ever
// read while compiling; nothing of it is emitted.
template <FormatString S, usize NARGS> struct Lowering {
  static constexpr usize N = sizeof(S.text);
  static constexpr Parsed<N> PARSED = parse<N, NARGS>(S);
  static constexpr bool OK = PARSED.error == ParseError::None;
  static constexpr Lowered<N> LOWERED = lower<N, NARGS>(PARSED);

  static constexpr usize PIECE_COUNT = PARSED.piece_count;
  static constexpr usize PLACEHOLDER_COUNT =
      LOWERED.needs_placeholders ? PARSED.placeholder_count : 0;
  static constexpr usize ENTRY_COUNT = LOWERED.entry_count;
  // The text keeps a terminator so that every piece, even an empty one,
  // points into it.
  static constexpr usize TEXT_SIZE = PARSED.text_len + 1;
  using Type = Spec<PIECE_COUNT, PLACEHOLDER_COUNT, ENTRY_COUNT, TEXT_SIZE>;
};

template <FormatString S, usize NARGS>
constexpr typename Lowering<S, NARGS>::Type make_spec(const char *text) {
  using L = Lowering<S, NARGS>;
  typename L::Type s{};
  s.head = SpecHead{static_cast<u32>(L::PIECE_COUNT),
                    static_cast<u16>(L::PLACEHOLDER_COUNT),
                    static_cast<u16>(L::ENTRY_COUNT)};
  if constexpr (L::PIECE_COUNT > 0) {
    for (usize i = 0; i < L::PIECE_COUNT; ++i)
      s.pieces.items[i] =
          Str(text + L::PARSED.piece_start[i], L::PARSED.piece_len[i]);
  }
  if constexpr (L::PLACEHOLDER_COUNT > 0) {
    for (usize i = 0; i < L::PLACEHOLDER_COUNT; ++i)
      s.placeholders.items[i] = L::LOWERED.placeholders[i];
  }
  if constexpr (L::ENTRY_COUNT > 0) {
    for (usize e = 0; e < L::ENTRY_COUNT; ++e)
      s.entries.items[e] = SpecEntry{static_cast<u8>(L::LOWERED.entries[e].arg),
                                     L::LOWERED.entries[e].kind};
  }
  for (usize i = 0; i + 1 < L::TEXT_SIZE; ++i)
    s.text.items[i] = L::PARSED.text[i];
  return s;
}

// The tables of format string S, one object per string with internal
// linkage: a program's objects hold them as local read-only data, never as
// a symbol the dynamic linker unifies across objects (which would keep a
// shared object that formats from ever being unloaded).
template <FormatString S, usize NARGS>
static constexpr typename Lowering<S, NARGS>::Type
    SPEC = make_spec<S, NARGS>(SPEC<S, NARGS>.text.items);

template <class T>
[[nodiscard]] inline const T *spec_array(const SpecHead &spec, usize at) {
  const u8 *base = static_cast<const u8 *>(static_cast<const void *>(&spec));
  return static_cast<const T *>(static_cast<const void *>(base + at));
}

// The `Arguments` for the tables at `spec` over the filled `list`.
[[nodiscard]] inline Arguments arguments_of(const SpecHead &spec,
                                            const rt::Argument *list) {
  usize pieces_len = spec.piece_count * sizeof(Str);
  usize placeholders_at = SPEC_PIECES_AT + pieces_len;
  Slice<const Str> pieces;
  if (spec.piece_count != 0)
    pieces = Slice<const Str>(spec_array<Str>(spec, SPEC_PIECES_AT),
                              spec.piece_count);
  Slice<const rt::Placeholder> placeholders;
  if (spec.placeholder_count != 0)
    placeholders = Slice<const rt::Placeholder>(
        spec_array<rt::Placeholder>(spec, placeholders_at),
        spec.placeholder_count);
  return Arguments{pieces, Slice<const rt::Argument>(list, spec.entry_count),
                   placeholders};
}

[[nodiscard]] inline const SpecEntry *entries_of(const SpecHead &spec) {
  return spec_array<SpecEntry>(
      spec, SPEC_PIECES_AT + spec.piece_count * sizeof(Str) +
                spec.placeholder_count * sizeof(rt::Placeholder));
}

// Arguments are formatted as they are, except that a char array formats as
// the string view of its text.
template <class T> struct AsText : cxx::false_type {};
template <usize M> struct AsText<char[M]> : cxx::true_type {};

template <class T> struct FormattedType { using type = T; };
template <usize M> struct FormattedType<char[M]> { using type = Str; };

// The text of a char array of `m` bytes: up to its first NUL.
[[nodiscard]] inline Str text_of(const char *a, usize m) {
  usize n = 0;
  while (n < m && a[n] != '\0')
    ++n;
  return Str(a, n);
}

template <template <class> class Tr, class T>
concept Implements = requires(const T &v, Formatter &f) {
  { Tr<T>::fmt(v, f) } -> cxx::same_as<Result>;
};

template <template <class> class Tr, class T>
VELK_HIDDEN Result call_trait(const void *value, Formatter &f) {
  const T &v = *static_cast<const T *>(value);
  if constexpr (AsText<T>::value)
    return Tr<Str>::fmt(text_of(v, sizeof(T)), f);
  else
    return Tr<T>::fmt(v, f);
}

template <EntryKind K, class T> constexpr bool entry_ok() {
  using F = typename FormattedType<T>::type;
  if constexpr (K == EntryKind::Display) {
    static_assert(Implements<Display, F>,
                  "argument type has no Display ('{}'): specialise "
                  "velk::core::fmt::Display<T>");
  } else if constexpr (K == EntryKind::Debug) {
    static_assert(Implements<Debug, F>,
                  "argument type has no Debug ('{:?}'): specialise "
                  "velk::core::fmt::Debug<T>");
  } else if constexpr (K == EntryKind::LowerHex) {
    static_assert(Implements<LowerHex, F>,
                  "argument type has no LowerHex ('{:x}'): specialise "
                  "velk::core::fmt::LowerHex<T>");
  } else if constexpr (K == EntryKind::UpperHex) {
    static_assert(Implements<UpperHex, F>,
                  "argument type has no UpperHex ('{:X}'): specialise "
                  "velk::core::fmt::UpperHex<T>");
  } else if constexpr (K == EntryKind::Octal) {
    static_assert(Implements<Octal, F>,
                  "argument type has no Octal ('{:o}'): specialise "
                  "velk::core::fmt::Octal<T>");
  } else if constexpr (K == EntryKind::Binary) {
    static_assert(Implements<Binary, F>,
                  "argument type has no Binary ('{:b}'): specialise "
                  "velk::core::fmt::Binary<T>");
  } else if constexpr (K == EntryKind::LowerExp) {
    static_assert(Implements<LowerExp, F>,
                  "argument type has no LowerExp ('{:e}'): specialise "
                  "velk::core::fmt::LowerExp<T>");
  } else if constexpr (K == EntryKind::UpperExp) {
    static_assert(Implements<UpperExp, F>,
                  "argument type has no UpperExp ('{:E}'): specialise "
                  "velk::core::fmt::UpperExp<T>");
  } else if constexpr (K == EntryKind::Pointer) {
    static_assert(Implements<Pointer, F>,
                  "argument type has no Pointer ('{:p}'): pass a pointer or "
                  "specialise velk::core::fmt::Pointer<T>");
  } else {
    static_assert(K == EntryKind::Count);
    static_assert(cxx::is_integral_v<T> && !cxx::is_same_v<T, bool>,
                  "a width or precision argument ('{:1$}', '{:.*}') must be "
                  "an integer");
  }
  return true;
}

// Panics with "Formatting argument out of range".
[[noreturn]] VELK_EXPORT void count_out_of_range();

template <class T> rt::Argument count_argument(const T &v) {
  if constexpr (cxx::is_signed_v<T>) {
    if (v < 0)
      count_out_of_range();
  }
  if (static_cast<u128>(v) > MAX_COUNT)
    count_out_of_range();
  return rt::Argument::from_count(static_cast<u16>(v));
}

template <template <class> class Tr, class T>
constexpr bool can_format = Implements<Tr, typename FormattedType<T>::type>;

// The library's own argument types, which the type-erased engine formats
// itself, so that a program's objects hold no formatting function for them.
enum class ArgType : u8 {
  Custom,
  SignedChar,
  Short,
  Int,
  Long,
  LongLong,
  I128,
  UnsignedChar,
  UnsignedShort,
  Unsigned,
  UnsignedLong,
  UnsignedLongLong,
  U128,
  Bool,
  Char,
  Str,
  Unit,
  // A `const void*`; the by-value front ends pass every pointer as one.
  Pointer,
  F16,
  F32,
  F64,
};
inline constexpr usize ARG_TYPE_COUNT = 21;
inline constexpr usize ENTRY_KIND_COUNT = 10;

template <class T> constexpr ArgType arg_type() {
  using cxx::is_same_v;
  if constexpr (is_same_v<T, signed char>)
    return ArgType::SignedChar;
  else if constexpr (is_same_v<T, short>)
    return ArgType::Short;
  else if constexpr (is_same_v<T, int>)
    return ArgType::Int;
  else if constexpr (is_same_v<T, long>)
    return ArgType::Long;
  else if constexpr (is_same_v<T, long long>)
    return ArgType::LongLong;
  else if constexpr (is_same_v<T, i128>)
    return ArgType::I128;
  else if constexpr (is_same_v<T, unsigned char>)
    return ArgType::UnsignedChar;
  else if constexpr (is_same_v<T, unsigned short>)
    return ArgType::UnsignedShort;
  else if constexpr (is_same_v<T, unsigned>)
    return ArgType::Unsigned;
  else if constexpr (is_same_v<T, unsigned long>)
    return ArgType::UnsignedLong;
  else if constexpr (is_same_v<T, unsigned long long>)
    return ArgType::UnsignedLongLong;
  else if constexpr (is_same_v<T, u128>)
    return ArgType::U128;
  else if constexpr (is_same_v<T, bool>)
    return ArgType::Bool;
  else if constexpr (is_same_v<T, velk::Char>)
    return ArgType::Char;
  else if constexpr (is_same_v<T, Str>)
    return ArgType::Str;
  else if constexpr (is_same_v<T, Unit>)
    return ArgType::Unit;
  else if constexpr (is_same_v<T, const void *>)
    return ArgType::Pointer;
  else if constexpr (is_same_v<T, f16>)
    return ArgType::F16;
  else if constexpr (is_same_v<T, f32>)
    return ArgType::F32;
  else if constexpr (is_same_v<T, f64>)
    return ArgType::F64;
  else
    return ArgType::Custom;
}

// Makes the argument-list entry of kind `kind` for the value at `value`.
using MakeFn = rt::Argument (*)(const void *value, EntryKind kind);

// One argument as the type-erased engine sees it: its address, its type
// code, and for a custom type the function that makes its entries.
struct ErasedArg {
  const void *value;
  MakeFn make;
  ArgType type;
};

// The entry of kind `k` for a value of custom type T. Keyed on the type
// alone: a kind the type does not support never reaches here, the format
// string's check saw to that.
template <class T>
VELK_HIDDEN rt::Argument custom_argument(const void *value, EntryKind k) {
  switch (k) {
  case EntryKind::Display:
    if constexpr (can_format<Display, T>)
      return rt::Argument::new_value(value, &call_trait<Display, T>);
    break;
  case EntryKind::Debug:
    if constexpr (can_format<Debug, T>)
      return rt::Argument::new_value(value, &call_trait<Debug, T>);
    break;
  case EntryKind::LowerHex:
    if constexpr (can_format<LowerHex, T>)
      return rt::Argument::new_value(value, &call_trait<LowerHex, T>);
    break;
  case EntryKind::UpperHex:
    if constexpr (can_format<UpperHex, T>)
      return rt::Argument::new_value(value, &call_trait<UpperHex, T>);
    break;
  case EntryKind::Octal:
    if constexpr (can_format<Octal, T>)
      return rt::Argument::new_value(value, &call_trait<Octal, T>);
    break;
  case EntryKind::Binary:
    if constexpr (can_format<Binary, T>)
      return rt::Argument::new_value(value, &call_trait<Binary, T>);
    break;
  case EntryKind::LowerExp:
    if constexpr (can_format<LowerExp, T>)
      return rt::Argument::new_value(value, &call_trait<LowerExp, T>);
    break;
  case EntryKind::UpperExp:
    if constexpr (can_format<UpperExp, T>)
      return rt::Argument::new_value(value, &call_trait<UpperExp, T>);
    break;
  case EntryKind::Pointer:
    if constexpr (can_format<Pointer, T>)
      return rt::Argument::new_value(value, &call_trait<Pointer, T>);
    break;
  case EntryKind::Count:
    if constexpr (cxx::is_integral_v<T> && !cxx::is_same_v<T, bool>)
      return count_argument(*static_cast<const T *>(value));
    break;
  }
  __builtin_unreachable();
}

template <class T> [[gnu::always_inline]] inline ErasedArg erase(const T &v) {
  constexpr ArgType type = arg_type<T>();
  if constexpr (type == ArgType::Custom)
    return ErasedArg{&v, &custom_argument<T>, type};
  else
    return ErasedArg{&v, nullptr, type};
}

// Fills `list` (room for every entry of `spec`) from `args` and returns the
// `Arguments` over it.
[[nodiscard]] VELK_EXPORT Arguments fill_erased(const SpecHead &spec,
                                                const ErasedArg *args,
                                                rt::Argument *list);
// `core::fmt::write(sink, fill_erased(spec, args, list))`.
VELK_EXPORT Result write_erased(Write sink, const SpecHead &spec,
                                const ErasedArg *args, rt::Argument *list);

// How the typed front ends pass an argument on: scalars and string views by
// value (in registers, so a call site costs what a printf call does), every
// pointer as a `const void*`, char arrays as the string view of their text,
// everything else by reference.
template <class T> struct PassOf {
  using type = cxx::conditional_t<cxx::is_scalar_v<T>, T, const T &>;
};
template <class T>
requires cxx::is_object_v<T>
struct PassOf<T *> {
  using type = const void *;
};
template <> struct PassOf<Str> { using type = Str; };
template <usize M> struct PassOf<char[M]> { using type = Str; };
template <class T> using Pass = typename PassOf<T>::type;

template <class T> [[gnu::always_inline]] inline Pass<T> pass(const T &v) {
  if constexpr (AsText<T>::value)
    return text_of(v, sizeof(T));
  else
    return v;
}

template <usize I, class T, class... R> struct NthType {
  using type = typename NthType<I - 1, R...>::type;
};
template <class T, class... R> struct NthType<0, T, R...> { using type = T; };

// Checks at compile time that every entry of S's argument list has what it
// needs from its argument's type.
template <class L, class... A, usize... I>
constexpr bool entries_ok(cxx::index_sequence<I...>) {
  return (entry_ok<L::LOWERED.entries[I].kind,
                   typename NthType<L::LOWERED.entries[I].arg, A...>::type>() &&
          ...);
}

// Whether format string S is valid for arguments A; a compile error that
// says why otherwise.
template <FormatString S, class... A> constexpr bool checked() {
  using L = Lowering<S, sizeof...(A)>;
  static_assert(sizeof...(A) <= MAX_ARGS,
                "format string: at most 255 arguments");
  if constexpr (!L::OK) {
    return report<L::PARSED.error, L::PARSED.error_at>();
  } else {
    return entries_ok<L, A...>(cxx::make_index_sequence<L::ENTRY_COUNT>{});
  }
}

// Room for the argument list of any string over N arguments.
template <usize N> struct ListRoom {
  rt::Argument items[N > 0 ? MAX_ENTRIES_PER_ARG *N : 1];
};

// The argument list of the tables at `spec` over `args`, which it borrows,
// in `list`. Keyed on the argument types, never on the string.
template <class... A>
VELK_NOIPA VELK_HIDDEN Arguments fill_by(const SpecHead &spec,
                                         rt::Argument *list, const A &...args) {
  if constexpr (sizeof...(A) == 0) {
    return fill_erased(spec, nullptr, list);
  } else {
    const ErasedArg erased[] = {erase(args)...};
    return fill_erased(spec, erased, list);
  }
}

// Renders the tables at `spec` over `args` into `sink`. Keyed on the
// argument types, never on the string.
template <class... P>
VELK_NOIPA VELK_HIDDEN Result write_by(Write sink, const SpecHead &spec,
                                       P... args) {
  ListRoom<sizeof...(P)> list;
  if constexpr (sizeof...(P) == 0) {
    return write_erased(sink, spec, nullptr, list.items);
  } else {
    const ErasedArg erased[] = {erase(args)...};
    return write_erased(sink, spec, erased, list.items);
  }
}

} // namespace format_string

// An `Arguments` together with the argument list it borrows. Made by
// `format_args` as a temporary; pass it on within the same full expression
// (it converts to `const Arguments&`) and never keep a reference to it, or
// to the values it borrows, beyond that.
template <usize E> class ArgumentsBuf {
public:
  template <class... A>
  [[gnu::always_inline]] ArgumentsBuf(const format_string::SpecHead &spec,
                                      const A &...args)
      : arguments(format_string::fill_by<A...>(spec, list, args...)) {}
  ArgumentsBuf(const ArgumentsBuf &) = delete;
  ArgumentsBuf &operator=(const ArgumentsBuf &) = delete;

  [[nodiscard]] constexpr const Arguments &get() const { return arguments; }
  constexpr operator const Arguments &() const { return arguments; }

private:
  rt::Argument list[E];
  Arguments arguments;
};

template <> class ArgumentsBuf<0> {
public:
  constexpr ArgumentsBuf(Slice<const Str> pieces,
                         Slice<const rt::Placeholder> placeholders)
      : arguments{pieces, {}, placeholders} {}
  ArgumentsBuf(const format_string::SpecHead &spec)
      : arguments(format_string::arguments_of(spec, nullptr)) {}
  ArgumentsBuf(const ArgumentsBuf &) = delete;
  ArgumentsBuf &operator=(const ArgumentsBuf &) = delete;

  [[nodiscard]] constexpr const Arguments &get() const { return arguments; }
  constexpr operator const Arguments &() const { return arguments; }

private:
  Arguments arguments;
};

// The `Arguments` for format string S over `args`, checked at compile time.
// The result borrows `args`; see `ArgumentsBuf`.
template <FormatString S, class... A>
[[nodiscard, gnu::always_inline]] inline auto format_args(const A &...args) {
  using L = format_string::Lowering<S, sizeof...(A)>;
  if constexpr (!format_string::checked<S, A...>()) {
    return ArgumentsBuf<0>({}, {});
  } else {
    return ArgumentsBuf<L::ENTRY_COUNT>(
        format_string::SPEC<S, sizeof...(A)>.head, args...);
  }
}

namespace format_string {
template <class W> Write as_write(W &sink) {
  if constexpr (cxx::is_same_v<cxx::remove_const_t<W>, Write>)
    return sink;
  else if constexpr (cxx::is_same_v<cxx::remove_const_t<W>, Formatter>)
    return sink.sink();
  else
    return Write::from(sink);
}
} // namespace format_string

// Renders format string S over `args` into `sink`: a `Write`, a `Formatter`
// (its sink, options not applied) or any object with `Result
// write_str(Str)`. A `Write` may be a temporary, such as the result of
// `alloc::fmt::string_sink(s)`. Stops at the first error. A sink type that
// declares `BATCHED_FILL` is rendered through `Write::collecting`, so its
// padding comes in runs.
template <FormatString S, class W, class... A>
[[gnu::always_inline]] inline Result write(W &&sink, const A &...args) {
  if constexpr (!format_string::checked<S, A...>()) {
    return Result(Err(Error{}));
  } else {
    Write out = format_string::as_write(sink);
    // Lives until write_by returns, as the collecting Write requires.
    Write inner = out;
    if constexpr (detail::batched_fill_of<cxx::remove_cvref_t<W>>())
      out = Write::collecting(inner);
    return format_string::write_by<format_string::Pass<A>...>(
        out, format_string::SPEC<S, sizeof...(A)>.head,
        format_string::pass(args)...);
  }
}

} // namespace velk::core::fmt

namespace velk {
using core::fmt::format_args;
using core::fmt::FormatString;
template <core::fmt::FormatString S, class W, class... A>
[[gnu::always_inline]] inline core::fmt::Result write(W &&sink,
                                                      const A &...args) {
  return core::fmt::write<S>(sink, args...);
}
} // namespace velk
