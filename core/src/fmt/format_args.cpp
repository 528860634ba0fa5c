// The type-erased half of argument-list construction: the entries of the
// library's own argument types, and the one run-time check.
#include "core/src/fmt/format_args.h"

#include "core/src/panicking.h"

namespace velk::core::fmt::format_string {

// Turns the constant tables of a format string and an array of erased arguments into the run-time
// argument list. `fill_erased` walks the spec's entries in order and fills one slot of the list
// per entry. A custom type makes its own entry, a width or precision is range-checked and stored
// as a number, and any other value is paired with a function found in `ROWS` by type and kind.
// `write_erased` does the same and then renders the result.
void count_out_of_range() {
  core::panicking::panic("Formatting argument out of range");
}

namespace {

// The cast holds only if `T` is the type the argument had when its `ArgType` was chosen; the order
// of `ROWS` keeps the two in step.
template <template <class> class Tr, class T>
Result format_as(const void *value, Formatter &f) {
  return Tr<T>::fmt(*static_cast<const T *>(value), f);
}

struct Row {
  rt::FormatFn fns[ENTRY_KIND_COUNT];
};

template <class T> constexpr Row row() {
  Row r{};
  // A kind that `T` does not implement stays null, and so does `Count` in each row, which is why
  // `fill_erased` must handle counts before it reads the table.
  auto set = [&r](EntryKind k, rt::FormatFn fn) {
    r.fns[static_cast<usize>(k)] = fn;
  };
  if constexpr (Implements<Display, T>)
    set(EntryKind::Display, &format_as<Display, T>);
  if constexpr (Implements<Debug, T>)
    set(EntryKind::Debug, &format_as<Debug, T>);
  if constexpr (Implements<LowerHex, T>)
    set(EntryKind::LowerHex, &format_as<LowerHex, T>);
  if constexpr (Implements<UpperHex, T>)
    set(EntryKind::UpperHex, &format_as<UpperHex, T>);
  if constexpr (Implements<Octal, T>)
    set(EntryKind::Octal, &format_as<Octal, T>);
  if constexpr (Implements<Binary, T>)
    set(EntryKind::Binary, &format_as<Binary, T>);
  if constexpr (Implements<LowerExp, T>)
    set(EntryKind::LowerExp, &format_as<LowerExp, T>);
  if constexpr (Implements<UpperExp, T>)
    set(EntryKind::UpperExp, &format_as<UpperExp, T>);
  if constexpr (Implements<Pointer, T>)
    set(EntryKind::Pointer, &format_as<Pointer, T>);
  return r;
}

// Indexed by `ArgType` (the custom row stays empty), then by `EntryKind`.
constexpr Row ROWS[ARG_TYPE_COUNT] = {
    Row{},           row<signed char>(),   row<short>(),
    row<int>(),      row<long>(),          row<long long>(),
    row<i128>(),     row<unsigned char>(), row<unsigned short>(),
    row<unsigned>(), row<unsigned long>(), row<unsigned long long>(),
    row<u128>(),     row<bool>(),          row<velk::Char>(),
    row<Str>(),      row<Unit>(),          row<const void *>(),
    row<f16>(),      row<f32>(),           row<f64>(),
};
// This catches a changed number of types, not a changed order: `ArgType::Int` is 3, so
// `row<int>()` must stay at index 3.
static_assert(static_cast<usize>(ArgType::F64) + 1 == ARG_TYPE_COUNT);
static_assert(static_cast<usize>(EntryKind::Count) + 1 == ENTRY_KIND_COUNT);

template <class T> rt::Argument count_from(const void *value) {
  return count_argument(*static_cast<const T *>(value));
}

// Width and signedness differ by type, so the code picks the type to read through. An `int` of
// 65535 passes, while -1 or 65536 panics.
rt::Argument count_entry(const ErasedArg &a) {
  switch (a.type) {
  case ArgType::SignedChar:
    return count_from<signed char>(a.value);
  case ArgType::Short:
    return count_from<short>(a.value);
  case ArgType::Int:
    return count_from<int>(a.value);
  case ArgType::Long:
    return count_from<long>(a.value);
  case ArgType::LongLong:
    return count_from<long long>(a.value);
  case ArgType::I128:
    return count_from<i128>(a.value);
  case ArgType::UnsignedChar:
    return count_from<unsigned char>(a.value);
  case ArgType::UnsignedShort:
    return count_from<unsigned short>(a.value);
  case ArgType::Unsigned:
    return count_from<unsigned>(a.value);
  case ArgType::UnsignedLong:
    return count_from<unsigned long>(a.value);
  case ArgType::UnsignedLongLong:
    return count_from<unsigned long long>(a.value);
  case ArgType::U128:
    return count_from<u128>(a.value);
  default:
    break;
  }
  // The format string's check admits only integers as counts.
  __builtin_unreachable();
}

} // namespace

// The result points into `list`, so `list` and the argument values must outlive it.
Arguments fill_erased(const SpecHead &spec, const ErasedArg *args,
                      rt::Argument *list) {
  const SpecEntry *entries = entries_of(spec);
  for (usize e = 0; e < spec.entry_count; ++e) {
    const ErasedArg &a = args[entries[e].arg];
    EntryKind kind = entries[e].kind;
    // Custom comes first because its `make` also serves counts, as for a plain `char`, which has
    // no `ArgType` of its own.
    if (a.type == ArgType::Custom)
      list[e] = a.make(a.value, kind);
    else if (kind == EntryKind::Count)
      list[e] = count_entry(a);
    else
      list[e] = rt::Argument::new_value(
          a.value,
          ROWS[static_cast<usize>(a.type)].fns[static_cast<usize>(kind)]);
  }
  return arguments_of(spec, list);
}

// The list is complete before rendering starts, so a count out of range panics before anything
// reaches `sink`.
Result write_erased(Write sink, const SpecHead &spec, const ErasedArg *args,
                    rt::Argument *list) {
  return core::fmt::write(sink, fill_erased(spec, args, list));
}

} // namespace velk::core::fmt::format_string
