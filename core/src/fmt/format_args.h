// Formatting from C++: format strings checked at compile time and lowered
// into the static tables the formatting engine walks.
//
//   velk::write<"{} + {} = {:>4}">(sink, a, b, a + b);  // into any sink
//   VELK_PANIC("bad index {}", i);              // core/src/macros/panic.h
//   velk::format<"x = {:#x}">(x);               // alloc/src/fmt.h, a String
//
// The format string is a template argument. It is parsed while compiling
// (grammar in core/src/fmt/format_string.h); its literal pieces and its
// placeholder records become constants in read-only data, and only the
// argument list, a pair of words per argument, is built on the caller's
// stack. A malformed string, a position or count out of range, too few or
// too many arguments, or an argument type without the trait a placeholder
// names is a compile error that says which.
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
// characters, booleans, the empty tuple, integers and pointers ('{:p}') are
// formatted by the library; a char array (a string literal) formats as the
// text before its first NUL. A width or precision taken from an argument
// ('{:1$}', '{:.*}') must be an integer from 0 to 65535; another value
// panics with "Formatting argument out of range" when the argument list is
// built.
#pragma once

#include "core/src/cxx/concepts.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/cxx/utility.h"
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

// An `Arguments` together with the argument list it borrows. Made by
// `format_args` as a temporary; pass it on within the same full expression
// (it converts to `const Arguments&`) and never keep a reference to it, or
// to the values it borrows, beyond that.
template <usize E> class ArgumentsBuf {
public:
  template <class... T>
  constexpr ArgumentsBuf(Slice<const Str> pieces,
                         Slice<const rt::Placeholder> placeholders, T... made)
      : list{made...}, arguments{pieces, Slice<const rt::Argument>(list, E),
                                 placeholders} {}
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
  ArgumentsBuf(const ArgumentsBuf &) = delete;
  ArgumentsBuf &operator=(const ArgumentsBuf &) = delete;

  [[nodiscard]] constexpr const Arguments &get() const { return arguments; }
  constexpr operator const Arguments &() const { return arguments; }

private:
  Arguments arguments;
};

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

template <class T, usize K> struct Array { T items[K > 0 ? K : 1]; };

// The tables of one format string, as constants with static storage.
template <FormatString S, usize NARGS> struct Tables {
  static constexpr usize N = sizeof(S.text);
  static constexpr Parsed<N> PARSED = parse<N, NARGS>(S);
  static constexpr bool OK = PARSED.error == ParseError::None;
  static constexpr Lowered<N> LOWERED = lower<N, NARGS>(PARSED);

  static constexpr usize TEXT_LEN = PARSED.text_len;
  static constexpr usize PIECE_COUNT = PARSED.piece_count;
  static constexpr usize ENTRY_COUNT = LOWERED.entry_count;
  static constexpr usize PLACEHOLDER_COUNT =
      LOWERED.needs_placeholders ? PARSED.placeholder_count : 0;

  static constexpr Array<char, TEXT_LEN> TEXT = [] {
    Array<char, TEXT_LEN> t{};
    for (usize i = 0; i < TEXT_LEN; ++i)
      t.items[i] = PARSED.text[i];
    return t;
  }();
  static constexpr Array<Str, PIECE_COUNT> PIECES = [] {
    Array<Str, PIECE_COUNT> p{};
    for (usize i = 0; i < PIECE_COUNT; ++i)
      p.items[i] = Str(TEXT.items + PARSED.piece_start[i], PARSED.piece_len[i]);
    return p;
  }();
  static constexpr Array<rt::Placeholder, PLACEHOLDER_COUNT> PLACEHOLDERS = [] {
    Array<rt::Placeholder, PLACEHOLDER_COUNT> p{};
    for (usize i = 0; i < PLACEHOLDER_COUNT; ++i)
      p.items[i] = LOWERED.placeholders[i];
    return p;
  }();

  [[nodiscard]] static constexpr Slice<const Str> pieces() {
    if constexpr (PIECE_COUNT == 0)
      return {};
    return Slice<const Str>(PIECES.items, PIECE_COUNT);
  }
  [[nodiscard]] static constexpr Slice<const rt::Placeholder> placeholders() {
    if constexpr (PLACEHOLDER_COUNT == 0)
      return {};
    return Slice<const rt::Placeholder>(PLACEHOLDERS.items, PLACEHOLDER_COUNT);
  }
};

// Arguments are formatted as they are, except that a char array formats as
// the string view of its text.
template <class T> struct AsText : cxx::false_type {};
template <usize M> struct AsText<char[M]> : cxx::true_type {};

template <class T> struct FormattedType { using type = T; };
template <usize M> struct FormattedType<char[M]> { using type = Str; };

template <usize M> constexpr Str text_of(const char (&a)[M]) {
  usize n = 0;
  while (n < M && a[n] != '\0')
    ++n;
  return Str(a, n);
}

template <template <class> class Tr, class T>
concept Implements = requires(const T &v, Formatter &f) {
  { Tr<T>::fmt(v, f) } -> cxx::same_as<Result>;
};

template <template <class> class Tr, class T>
Result call_trait(const void *value, Formatter &f) {
  const T &v = *static_cast<const T *>(value);
  if constexpr (AsText<T>::value)
    return Tr<Str>::fmt(text_of(v), f);
  else
    return Tr<T>::fmt(v, f);
}

template <EntryKind K, class T> constexpr rt::FormatFn formatter_for() {
  using F = typename FormattedType<T>::type;
  if constexpr (K == EntryKind::Display) {
    static_assert(Implements<Display, F>,
                  "argument type has no Display ('{}'): specialise "
                  "velk::core::fmt::Display<T>");
    return &call_trait<Display, T>;
  } else if constexpr (K == EntryKind::Debug) {
    static_assert(Implements<Debug, F>,
                  "argument type has no Debug ('{:?}'): specialise "
                  "velk::core::fmt::Debug<T>");
    return &call_trait<Debug, T>;
  } else if constexpr (K == EntryKind::LowerHex) {
    static_assert(Implements<LowerHex, F>,
                  "argument type has no LowerHex ('{:x}'): specialise "
                  "velk::core::fmt::LowerHex<T>");
    return &call_trait<LowerHex, T>;
  } else if constexpr (K == EntryKind::UpperHex) {
    static_assert(Implements<UpperHex, F>,
                  "argument type has no UpperHex ('{:X}'): specialise "
                  "velk::core::fmt::UpperHex<T>");
    return &call_trait<UpperHex, T>;
  } else if constexpr (K == EntryKind::Octal) {
    static_assert(Implements<Octal, F>,
                  "argument type has no Octal ('{:o}'): specialise "
                  "velk::core::fmt::Octal<T>");
    return &call_trait<Octal, T>;
  } else if constexpr (K == EntryKind::Binary) {
    static_assert(Implements<Binary, F>,
                  "argument type has no Binary ('{:b}'): specialise "
                  "velk::core::fmt::Binary<T>");
    return &call_trait<Binary, T>;
  } else if constexpr (K == EntryKind::LowerExp) {
    static_assert(Implements<LowerExp, F>,
                  "argument type has no LowerExp ('{:e}'): specialise "
                  "velk::core::fmt::LowerExp<T>");
    return &call_trait<LowerExp, T>;
  } else if constexpr (K == EntryKind::UpperExp) {
    static_assert(Implements<UpperExp, F>,
                  "argument type has no UpperExp ('{:E}'): specialise "
                  "velk::core::fmt::UpperExp<T>");
    return &call_trait<UpperExp, T>;
  } else {
    static_assert(K == EntryKind::Pointer);
    static_assert(Implements<Pointer, F>,
                  "argument type has no Pointer ('{:p}'): pass a pointer or "
                  "specialise velk::core::fmt::Pointer<T>");
    return &call_trait<Pointer, T>;
  }
}

// Panics with "Formatting argument out of range".
[[noreturn]] VELK_EXPORT void count_out_of_range();

template <class T> rt::Argument count_argument(const T &v) {
  static_assert(cxx::is_integral_v<T> && !cxx::is_same_v<T, bool>,
                "a width or precision argument ('{:1$}', '{:.*}') must be "
                "an integer");
  if constexpr (cxx::is_signed_v<T>) {
    if (v < 0)
      count_out_of_range();
  }
  if (static_cast<u128>(v) > MAX_COUNT)
    count_out_of_range();
  return rt::Argument::from_count(static_cast<u16>(v));
}

template <EntryKind K, class T> rt::Argument make_argument(const T &v) {
  if constexpr (K == EntryKind::Count)
    return count_argument(v);
  else
    return rt::Argument::new_value(&v, formatter_for<K, T>());
}

template <usize I, class First, class... Rest>
constexpr const auto &nth(const First &first, const Rest &...rest) {
  if constexpr (I == 0)
    return first;
  else
    return nth<I - 1>(rest...);
}

template <class Tab, usize... I, class... A>
ArgumentsBuf<sizeof...(I)> build(cxx::index_sequence<I...>, const A &...args) {
  return ArgumentsBuf<sizeof...(I)>(
      Tab::pieces(), Tab::placeholders(),
      make_argument<Tab::LOWERED.entries[I].kind>(
          nth<Tab::LOWERED.entries[I].arg>(args...))...);
}

} // namespace format_string

// The `Arguments` for format string S over `args`, checked at compile time.
// The result borrows `args`; see `ArgumentsBuf`.
template <FormatString S, class... A>
[[nodiscard]] auto format_args(const A &...args) {
  using Tab = format_string::Tables<S, sizeof...(A)>;
  if constexpr (!Tab::OK) {
    (void)format_string::report<Tab::PARSED.error, Tab::PARSED.error_at>();
    return ArgumentsBuf<0>({}, {});
  } else {
    return format_string::build<Tab>(
        cxx::make_index_sequence<Tab::ENTRY_COUNT>{}, args...);
  }
}

namespace format_string {
template <class W> Write as_write(W &sink) {
  if constexpr (cxx::is_same_v<cxx::remove_const_t<W>, Write>)
    return sink;
  else
    return Write::from(sink);
}
} // namespace format_string

// Renders format string S over `args` into `sink`: a `Write`, a `Formatter`
// (its sink, options not applied) or any object with `Result
// write_str(Str)`. A `Write` may be a temporary, such as the result of
// `alloc::fmt::string_sink(s)`. Stops at the first error.
template <FormatString S, class W, class... A>
Result write(W &&sink, const A &...args) {
  return core::fmt::write(format_string::as_write(sink),
                          format_args<S>(args...));
}

} // namespace velk::core::fmt

namespace velk {
using core::fmt::format_args;
using core::fmt::FormatString;
template <core::fmt::FormatString S, class W, class... A>
core::fmt::Result write(W &&sink, const A &...args) {
  return core::fmt::write<S>(sink, args...);
}
} // namespace velk
