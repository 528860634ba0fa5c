// The debug builders: `DebugStruct`, `DebugTuple`, `DebugList`, `DebugSet`
// and `DebugMap`, which render composite values for `{:?}` in one line and
// for `{:#?}` one item per line, indented by four spaces per level.
//
//   struct Point { i32 x, y; };
//   template <> struct velk::core::fmt::Debug<Point> {
//     static core::fmt::Result fmt(const Point& p, core::fmt::Formatter& f) {
//       return f.debug_struct("Point").field("x", p.x).field("y",
//       p.y).finish();
//     }
//   };
//
// renders 'Point { x: 1, y: 2 }', or in the alternate form
//
//   Point {
//       x: 1,
//       y: 2,
//   }
//
// A builder borrows its formatter and keeps the first error it meets, from
// the sink or from a nested value; every later step then writes nothing and
// `finish` returns that error. A value passed to a builder needs a `Debug`
// specialisation; char arrays (literals) render as string views. Nothing
// here allocates: the indenting writer of the alternate form lives on the
// stack of each step.
#pragma once

#include "core/src/char/char.h"
#include "core/src/cxx/concepts.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/rt.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"
#include "core/src/str/str.h"

namespace velk::core::fmt {

template <class T>
concept HasDebug = requires(const T &v, Formatter &f) {
  { Debug<T>::fmt(v, f) } -> cxx::same_as<Result>;
};

namespace detail {
template <class T>
VELK_HIDDEN Result debug_thunk(const void *value, Formatter &f) {
  return Debug<T>::fmt(*static_cast<const T *>(value), f);
}
// A char array renders as the text before its first NUL, as it does as a
// formatting argument.
// (The string type is a parameter so that `Debug<Str>`, declared in
// core/src/fmt/text.h, is looked up where this is used.)
template <usize M, class S = Str>
VELK_HIDDEN Result debug_char_array(const void *value, Formatter &f) {
  const char *a = static_cast<const char *>(value);
  usize n = 0;
  while (n < M && a[n] != '\0')
    ++n;
  return Debug<S>::fmt(S(a, n), f);
}
template <class F>
VELK_HIDDEN Result debug_callable(const void *value, Formatter &f) {
  return (*static_cast<const F *>(value))(f);
}
} // namespace detail

// A value paired with the function that renders its debug form. Borrows the
// value: make it within the expression that uses it, as the templated
// builder steps do, and do not keep it past the value's lifetime.
struct DebugValue {
  const void *value;
  rt::FormatFn fmt;

  // `v` through `Debug<T>`.
  template <class T> [[nodiscard]] static DebugValue of(const T &v) {
    static_assert(HasDebug<T>, "a debug builder value needs Debug<T>: "
                               "specialise velk::core::fmt::Debug<T>");
    return DebugValue{&v, &detail::debug_thunk<T>};
  }
  // A value already paired passes through, so builder steps take one too.
  [[nodiscard]] static DebugValue of(const DebugValue &v) { return v; }
  template <usize M> [[nodiscard]] static DebugValue of(const char (&s)[M]) {
    return DebugValue{s, &detail::debug_char_array<M>};
  }
  // Whatever `fn(formatter)` writes; `fn` returns a `Result`. Borrows `fn`,
  // which must therefore be a named object: a temporary one would be gone
  // before the value is rendered.
  template <class F> [[nodiscard]] static DebugValue from_fn(const F &fn) {
    static_assert(
        requires(const F &c, Formatter &f) {
          { c(f) } -> cxx::same_as<Result>;
        },
        "DebugValue::from_fn needs a callable Result(Formatter&)");
    return DebugValue{&fn, &detail::debug_callable<F>};
  }
  template <class F> static DebugValue from_fn(const F &&fn) = delete;

  Result render(Formatter &f) const { return fmt(value, f); }
};

// A `Write` that indents: it writes four spaces before every line it passes
// on, and tracks in `*on_newline` whether the next byte starts a line. The
// line state is borrowed so that the key and the value of one map entry
// share it.
class PadAdapter {
public:
  PadAdapter(Write inner, bool *line_state)
      : buf(inner), on_newline(line_state) {}

  VELK_EXPORT Result write_str(Str s);
  VELK_EXPORT Result write_char(Char c);

private:
  Write buf;
  bool *on_newline;
};

// Named fields: 'Name { a: 1, b: 2 }'. A struct without fields prints its
// name alone.
class DebugStruct {
public:
  // Adds field `name` with `value` rendered by its `Debug`.
  template <class T> DebugStruct &field(Str name, const T &value) {
    return field_with(name, DebugValue::of(value));
  }
  VELK_EXPORT DebugStruct &field_with(Str name, DebugValue value);
  // Closes the struct.
  VELK_EXPORT Result finish();
  // Closes the struct with a "..", the mark of fields left out.
  VELK_EXPORT Result finish_non_exhaustive();

private:
  friend class Formatter;
  DebugStruct(Formatter *f, Result r) : fmt(f), result(r) {}

  Formatter *fmt;
  Result result;
  bool has_fields = false;
};

// Positional fields: 'Name(1, 2)'. An unnamed one-field tuple prints as
// '(x,)', a tuple without fields as its name alone.
class DebugTuple {
public:
  template <class T> DebugTuple &field(const T &value) {
    return field_with(DebugValue::of(value));
  }
  VELK_EXPORT DebugTuple &field_with(DebugValue value);
  VELK_EXPORT Result finish();
  VELK_EXPORT Result finish_non_exhaustive();

private:
  friend class Formatter;
  DebugTuple(Formatter *f, Result r, bool empty)
      : fmt(f), result(r), empty_name(empty) {}

  // Counted even once the result is an error.
  usize fields = 0;
  Formatter *fmt;
  Result result;
  bool empty_name;
};

namespace detail {
// What a list and a set share; they differ only in the closing bracket.
struct DebugInner {
  Formatter *fmt;
  Result result;
  bool has_fields;

  VELK_EXPORT void entry_with(DebugValue value);
  VELK_EXPORT Result finish(char close);
  VELK_EXPORT Result finish_non_exhaustive(char close);
};
} // namespace detail

// '[1, 2]'.
class DebugList {
public:
  template <class T> DebugList &entry(const T &value) {
    return entry_with(DebugValue::of(value));
  }
  DebugList &entry_with(DebugValue value) {
    inner.entry_with(value);
    return *this;
  }
  // One entry per element of `items`, in order: anything a range-for walks.
  template <class R> DebugList &entries(const R &items) {
    for (const auto &item : items)
      entry(item);
    return *this;
  }
  Result finish() { return inner.finish(']'); }
  Result finish_non_exhaustive() { return inner.finish_non_exhaustive(']'); }

private:
  friend class Formatter;
  explicit DebugList(detail::DebugInner i) : inner(i) {}
  detail::DebugInner inner;
};

// '{1, 2}'.
class DebugSet {
public:
  template <class T> DebugSet &entry(const T &value) {
    return entry_with(DebugValue::of(value));
  }
  DebugSet &entry_with(DebugValue value) {
    inner.entry_with(value);
    return *this;
  }
  template <class R> DebugSet &entries(const R &items) {
    for (const auto &item : items)
      entry(item);
    return *this;
  }
  Result finish() { return inner.finish('}'); }
  Result finish_non_exhaustive() { return inner.finish_non_exhaustive('}'); }

private:
  friend class Formatter;
  explicit DebugSet(detail::DebugInner i) : inner(i) {}
  detail::DebugInner inner;
};

// '{1: "a", 2: "b"}'. An entry is a `key` then its `value`, or one `entry`
// call. Panics, while no error has occurred, on a key after a key ("attempted
// to begin a new map entry without completing the previous one"), a value
// without a key ("attempted to format a map value before its key") and a
// finish after a lone key ("attempted to finish a map with a partial entry").
class DebugMap {
public:
  using Location = panic::Location;

  template <class K>
  DebugMap &key(const K &k, const Location &loc = Location::caller()) {
    return key_with(DebugValue::of(k), loc);
  }
  template <class V>
  DebugMap &value(const V &v, const Location &loc = Location::caller()) {
    return value_with(DebugValue::of(v), loc);
  }
  template <class K, class V>
  DebugMap &entry(const K &k, const V &v,
                  const Location &loc = Location::caller()) {
    return key_with(DebugValue::of(k), loc).value_with(DebugValue::of(v), loc);
  }
  // One entry per element of `items`, each with `.first` as the key and
  // `.second` as the value.
  template <class R> DebugMap &entries(const R &items) {
    for (const auto &item : items)
      entry(item.first, item.second);
    return *this;
  }
  VELK_EXPORT DebugMap &key_with(DebugValue k,
                                 const Location &loc = Location::caller());
  VELK_EXPORT DebugMap &value_with(DebugValue v,
                                   const Location &loc = Location::caller());
  VELK_EXPORT Result finish(const Location &loc = Location::caller());
  VELK_EXPORT Result
  finish_non_exhaustive(const Location &loc = Location::caller());

private:
  friend class Formatter;
  DebugMap(Formatter *f, Result r) : fmt(f), result(r) {}

  Formatter *fmt;
  Result result;
  bool has_fields = false;
  bool has_key = false;
  // The indenting writer's line state, carried from a key to its value.
  bool on_newline = true;
};

inline DebugStruct Formatter::debug_struct(Str name) {
  return DebugStruct(this, write_str(name));
}
inline DebugTuple Formatter::debug_tuple(Str name) {
  return DebugTuple(this, write_str(name), name.is_empty());
}
inline DebugList Formatter::debug_list() {
  return DebugList(detail::DebugInner{this, write_str("["), false});
}
inline DebugSet Formatter::debug_set() {
  return DebugSet(detail::DebugInner{this, write_str("{"), false});
}
inline DebugMap Formatter::debug_map() {
  return DebugMap(this, write_str("{"));
}

template <class T1>
Result Formatter::debug_struct_field1_finish(Str name, Str n1, const T1 &v1) {
  const Str names[] = {n1};
  const DebugValue values[] = {DebugValue::of(v1)};
  return debug_struct_fields_finish(name, names, values);
}
template <class T1, class T2>
Result Formatter::debug_struct_field2_finish(Str name, Str n1, const T1 &v1,
                                             Str n2, const T2 &v2) {
  const Str names[] = {n1, n2};
  const DebugValue values[] = {DebugValue::of(v1), DebugValue::of(v2)};
  return debug_struct_fields_finish(name, names, values);
}
template <class T1, class T2, class T3>
Result Formatter::debug_struct_field3_finish(Str name, Str n1, const T1 &v1,
                                             Str n2, const T2 &v2, Str n3,
                                             const T3 &v3) {
  const Str names[] = {n1, n2, n3};
  const DebugValue values[] = {DebugValue::of(v1), DebugValue::of(v2),
                               DebugValue::of(v3)};
  return debug_struct_fields_finish(name, names, values);
}
template <class T1, class T2, class T3, class T4>
Result Formatter::debug_struct_field4_finish(Str name, Str n1, const T1 &v1,
                                             Str n2, const T2 &v2, Str n3,
                                             const T3 &v3, Str n4,
                                             const T4 &v4) {
  const Str names[] = {n1, n2, n3, n4};
  const DebugValue values[] = {DebugValue::of(v1), DebugValue::of(v2),
                               DebugValue::of(v3), DebugValue::of(v4)};
  return debug_struct_fields_finish(name, names, values);
}
template <class T1, class T2, class T3, class T4, class T5>
Result Formatter::debug_struct_field5_finish(Str name, Str n1, const T1 &v1,
                                             Str n2, const T2 &v2, Str n3,
                                             const T3 &v3, Str n4, const T4 &v4,
                                             Str n5, const T5 &v5) {
  const Str names[] = {n1, n2, n3, n4, n5};
  const DebugValue values[] = {DebugValue::of(v1), DebugValue::of(v2),
                               DebugValue::of(v3), DebugValue::of(v4),
                               DebugValue::of(v5)};
  return debug_struct_fields_finish(name, names, values);
}

template <class T1>
Result Formatter::debug_tuple_field1_finish(Str name, const T1 &v1) {
  const DebugValue values[] = {DebugValue::of(v1)};
  return debug_tuple_fields_finish(name, values);
}
template <class T1, class T2>
Result Formatter::debug_tuple_field2_finish(Str name, const T1 &v1,
                                            const T2 &v2) {
  const DebugValue values[] = {DebugValue::of(v1), DebugValue::of(v2)};
  return debug_tuple_fields_finish(name, values);
}
template <class T1, class T2, class T3>
Result Formatter::debug_tuple_field3_finish(Str name, const T1 &v1,
                                            const T2 &v2, const T3 &v3) {
  const DebugValue values[] = {DebugValue::of(v1), DebugValue::of(v2),
                               DebugValue::of(v3)};
  return debug_tuple_fields_finish(name, values);
}
template <class T1, class T2, class T3, class T4>
Result Formatter::debug_tuple_field4_finish(Str name, const T1 &v1,
                                            const T2 &v2, const T3 &v3,
                                            const T4 &v4) {
  const DebugValue values[] = {DebugValue::of(v1), DebugValue::of(v2),
                               DebugValue::of(v3), DebugValue::of(v4)};
  return debug_tuple_fields_finish(name, values);
}
template <class T1, class T2, class T3, class T4, class T5>
Result Formatter::debug_tuple_field5_finish(Str name, const T1 &v1,
                                            const T2 &v2, const T3 &v3,
                                            const T4 &v4, const T5 &v5) {
  const DebugValue values[] = {DebugValue::of(v1), DebugValue::of(v2),
                               DebugValue::of(v3), DebugValue::of(v4),
                               DebugValue::of(v5)};
  return debug_tuple_fields_finish(name, values);
}

} // namespace velk::core::fmt
