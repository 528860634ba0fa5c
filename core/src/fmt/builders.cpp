// The steps of the debug builders and the indenting writer of their
// alternate form.
#include "core/src/fmt/builders.h"

#include "core/src/fmt/num.h"
#include "core/src/macros/assert.h"
#include "core/src/panicking.h"
#include "core/src/slice/memchr.h"

namespace velk::core::fmt {

// Writes structs, tuples, sequences and maps as debug text piece by piece, on one line or, when
// the formatter is in its alternate form, with one item per indented line. The builders keep the
// first error in `result`: later steps write nothing and the finishing call returns it. The static
// helpers write a single item and its separators, while the builders track whether an item came
// before. In the alternate form an item passes through a `PadAdapter` placed over the current
// sink, so nested values gain one indent per level.
static constexpr Str INDENT = "    ";

// Splits `s` after each newline and puts the indent in front of the piece that follows, not behind
// the newline. With the flag set, "a\nb" goes out as indent, "a\n", indent, "b" and leaves the
// flag clear. Text ending in a newline leaves the flag set, so the indent waits for the next
// write; an empty `s` changes nothing.
Result PadAdapter::write_str(Str s) {
  const u8 *p = s.as_bytes().as_ptr();
  usize n = s.len();
  usize start = 0;
  while (start < n) {
    Option<usize> nl =
        slice::memchr::memchr('\n', Slice<const u8>(p + start, n - start));
    // The search result is relative to `start`, and the piece keeps its newline: in "ab\ncd" the
    // first piece is 0 to 3, the second 3 to 5.
    usize end = nl.is_some() ? start + *nl + 1 : n;
    if (*on_newline)
      VELK_TRY(buf.write_str(INDENT));
    *on_newline = nl.is_some();
    VELK_TRY(buf.write_str(s.substr_unchecked(start, end)));
    start = end;
  }
  return Ok();
}

// Shares the flag with `write_str`, so the two can be mixed within one line.
Result PadAdapter::write_char(Char c) {
  if (*on_newline)
    VELK_TRY(buf.write_str(INDENT));
  *on_newline = c == U'\n';
  return buf.write_char(c);
}

// One item of an alternate form: `name` and ": " when there is a name, the
// value and ",\n", all indented through a `PadAdapter` over `state`. The
// temporary formatter keeps the outer options, so nested values render in
// the alternate form too.
static Result pretty_item(Formatter &outer, bool *state, const Str *name,
                          DebugValue value) {
  PadAdapter pad(outer.sink(), state);
  Formatter sub(Write::from(pad), outer.options());
  if (name != nullptr) {
    VELK_TRY(sub.write_str(*name));
    VELK_TRY(sub.write_str(": "));
  }
  VELK_TRY(value.render(sub));
  // The final newline only sets the flag. A closing bracket written straight to `outer` afterwards
  // therefore lacks this level's indent.
  return sub.write_str(",\n");
}

// The alternate form's mark of omitted items, "..\n" indented, then the
// closing text.
static Result pretty_ellipsis(Formatter &outer, Str close) {
  // Starts as true because the item before ended with a newline.
  bool state = true;
  PadAdapter pad(outer.sink(), &state);
  VELK_TRY(pad.write_str("..\n"));
  return outer.write_str(close);
}

// The first field also opens the brace. On one line, two fields give " { x: 1" and then ", y: 2",
// leaving the closing brace to the finishing call.
static Result struct_field(Formatter &f, bool has_fields, Str name,
                           DebugValue value) {
  if (f.alternate()) {
    if (!has_fields)
      VELK_TRY(f.write_str(" {\n"));
    bool state = true;
    return pretty_item(f, &state, &name, value);
  }
  VELK_TRY(f.write_str(has_fields ? Str(", ") : Str(" { ")));
  VELK_TRY(f.write_str(name));
  VELK_TRY(f.write_str(": "));
  return value.render(f);
}

DebugStruct &DebugStruct::field_with(Str name, DebugValue value) {
  if (result.is_ok())
    result = struct_field(*fmt, has_fields, name, value);
  has_fields = true;
  return *this;
}

// Without fields no brace was opened, so none is closed.
Result DebugStruct::finish() {
  if (has_fields && result.is_ok())
    result = fmt->write_str(fmt->alternate() ? Str("}") : Str(" }"));
  return result;
}

Result DebugStruct::finish_non_exhaustive() {
  if (result.is_err())
    return result;
  // With no field to open the brace, this case writes both braces itself.
  if (!has_fields)
    result = fmt->write_str(" { .. }");
  else if (fmt->alternate())
    result = pretty_ellipsis(*fmt, "}");
  else
    result = fmt->write_str(", .. }");
  return result;
}

// Takes a count instead of a flag because `finish` must recognise exactly one field.
static Result tuple_field(Formatter &f, usize fields, DebugValue value) {
  if (f.alternate()) {
    if (fields == 0)
      VELK_TRY(f.write_str("(\n"));
    bool state = true;
    return pretty_item(f, &state, nullptr, value);
  }
  VELK_TRY(f.write_str(fields == 0 ? Str("(") : Str(", ")));
  return value.render(f);
}

DebugTuple &DebugTuple::field_with(DebugValue value) {
  if (result.is_ok())
    result = tuple_field(*fmt, fields, value);
  ++fields;
  return *this;
}

Result DebugTuple::finish() {
  if (fields == 0 || result.is_err())
    return result;
  // '(x,)' tells a one-element tuple from a parenthesised value; the
  // alternate form ends every field with a comma already.
  if (fields == 1 && empty_name && !fmt->alternate())
    result = fmt->write_str(",");
  if (result.is_ok())
    result = fmt->write_str(")");
  return result;
}

Result DebugTuple::finish_non_exhaustive() {
  if (result.is_err())
    return result;
  if (fields == 0)
    result = fmt->write_str("(..)");
  else if (fmt->alternate())
    result = pretty_ellipsis(*fmt, ")");
  else
    result = fmt->write_str(", ..)");
  return result;
}

// Unlike the struct and tuple helpers, this writes no opening bracket, only the line break or
// comma between entries.
static Result inner_entry(Formatter &f, bool has_fields, DebugValue value) {
  if (f.alternate()) {
    if (!has_fields)
      VELK_TRY(f.write_str("\n"));
    bool state = true;
    return pretty_item(f, &state, nullptr, value);
  }
  if (has_fields)
    VELK_TRY(f.write_str(", "));
  return value.render(f);
}

namespace detail {

void DebugInner::entry_with(DebugValue value) {
  if (result.is_ok())
    result = inner_entry(*fmt, has_fields, value);
  has_fields = true;
}

// Closes even when there were no entries.
Result DebugInner::finish(char close) {
  if (result.is_ok())
    result = fmt->write_str(Str(&close, 1));
  return result;
}

Result DebugInner::finish_non_exhaustive(char close) {
  if (result.is_err())
    return result;
  Str bracket(&close, 1);
  if (!has_fields) {
    result = fmt->write_str("..");
  } else if (fmt->alternate()) {
    result = pretty_ellipsis(*fmt, bracket);
    return result;
  } else {
    result = fmt->write_str(", ..");
  }
  if (result.is_ok())
    result = fmt->write_str(bracket);
  return result;
}

} // namespace detail

// Key and value use separate adapters, so the newline flag lives with the caller. It is set here
// to indent the key; writing ": " leaves it clear, and the value continues on the same line.
static Result map_key(Formatter &f, bool has_fields, bool *state,
                      DebugValue k) {
  if (f.alternate()) {
    if (!has_fields)
      VELK_TRY(f.write_str("\n"));
    *state = true;
    PadAdapter pad(f.sink(), state);
    Formatter sub(Write::from(pad), f.options());
    VELK_TRY(k.render(sub));
    return sub.write_str(": ");
  }
  if (has_fields)
    VELK_TRY(f.write_str(", "));
  VELK_TRY(k.render(f));
  return f.write_str(": ");
}

static Result map_value(Formatter &f, bool *state, DebugValue v) {
  if (f.alternate()) {
    PadAdapter pad(f.sink(), state);
    Formatter sub(Write::from(pad), f.options());
    VELK_TRY(v.render(sub));
    return sub.write_str(",\n");
  }
  return v.render(f);
}

// A stored error returns before the order check, so calls after a failed write do not panic.
DebugMap &DebugMap::key_with(DebugValue k, const panic::Location &loc) {
  if (result.is_err())
    return *this;
  if (has_key)
    core::panicking::panic("attempted to begin a new map entry without "
                           "completing the previous one",
                           loc);
  result = map_key(*fmt, has_fields, &on_newline, k);
  if (result.is_ok())
    has_key = true;
  return *this;
}

DebugMap &DebugMap::value_with(DebugValue v, const panic::Location &loc) {
  if (result.is_ok()) {
    if (!has_key)
      core::panicking::panic("attempted to format a map value before its key",
                             loc);
    result = map_value(*fmt, &on_newline, v);
    // Cleared only after the value was written, which lets the next key begin.
    if (result.is_ok())
      has_key = false;
  }
  has_fields = true;
  return *this;
}

static void check_complete(bool has_key, const panic::Location &loc) {
  if (has_key)
    core::panicking::panic("attempted to finish a map with a partial entry",
                           loc);
}

// Panics when a key still lacks its value, unless an earlier write failed; then that error is
// returned.
Result DebugMap::finish(const panic::Location &loc) {
  if (result.is_err())
    return result;
  check_complete(has_key, loc);
  result = fmt->write_str("}");
  return result;
}

Result DebugMap::finish_non_exhaustive(const panic::Location &loc) {
  if (result.is_err())
    return result;
  check_complete(has_key, loc);
  if (!has_fields)
    result = fmt->write_str("..}");
  else if (fmt->alternate())
    result = pretty_ellipsis(*fmt, "}");
  else
    result = fmt->write_str(", ..}");
  return result;
}

Result Formatter::debug_struct_fields_finish(Str name, Slice<const Str> names,
                                             Slice<const DebugValue> values) {
  // The loop pairs names and values by index and runs over the names, so equal lengths ensure that
  // no value is left out.
  VELK_ASSERT_EQ(names.len(), values.len());
  DebugStruct b = debug_struct(name);
  for (usize i = 0; i < names.len(); ++i)
    b.field_with(names[i], values[i]);
  return b.finish();
}

// An empty `values` adds no parentheses, since the first field would open them.
Result Formatter::debug_tuple_fields_finish(Str name,
                                            Slice<const DebugValue> values) {
  DebugTuple b = debug_tuple(name);
  for (const DebugValue &v : values)
    b.field_with(v);
  return b.finish();
}

} // namespace velk::core::fmt
