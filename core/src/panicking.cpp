// The core panic entry points: each builds a PanicInfo and hands it to the
// panic handler.
#include "core/src/panicking.h"

#include "core/src/fmt/format_args.h"
#include "core/src/fmt/formatter.h"
#include "core/src/macros/hardened.h"
#include "core/src/panic/panic_info.h"
#include "core/src/result.h"

namespace velk::core::panicking {

// Turns each kind of failure into one call of the panic handler. The entry points build their text
// as fmt::Arguments and pass it to panic_fmt when the panic may unwind, or to panic_nounwind_fmt
// when it may not; both end in begin, which packs the flags and two pointers into a PanicInfo.
// That record and much of what it points to are locals of these functions, so they stay valid only
// while these frames exist. The handler has to be done with them before it unwinds past this code.
static void begin(const fmt::Arguments &args, const Location &location,
                  bool can_unwind, bool force_no_backtrace) {
  panic::PanicInfo info{&args, &location, can_unwind, force_no_backtrace};
  velk_begin_unwind(&info);
}

void panic_fmt(const fmt::Arguments &args, const Location &location) {
  begin(args, location, true, false);
  // begin is not itself marked noreturn, so this tells the compiler that control ends here. It
  // holds because velk_begin_unwind is noreturn; if that call ever came back, the behaviour would
  // be undefined.
  __builtin_unreachable();
}

void panic(Str message, const Location &location) {
  // The message becomes a literal piece rather than a format string, so braces in it are printed
  // as they stand.
  const Str pieces[1] = {message};
  panic_fmt(fmt::Arguments::new_const(pieces), location);
}

void panic_nounwind_fmt(const fmt::Arguments &args, bool force_no_backtrace,
                        const Location &location) {
  // can_unwind is fixed to false here; callers choose only whether the backtrace is left out.
  begin(args, location, false, force_no_backtrace);
  __builtin_unreachable();
}

void panic_nounwind(Str message, const Location &location) {
  const Str pieces[1] = {message};
  panic_nounwind_fmt(fmt::Arguments::new_const(pieces), false, location);
}

void panic_nounwind_nobacktrace(Str message, const Location &location) {
  const Str pieces[1] = {message};
  panic_nounwind_fmt(fmt::Arguments::new_const(pieces), true, location);
}

void panic_in_cleanup(const Location &location) {
  panic_nounwind_nobacktrace("panic in a destructor during cleanup", location);
}

void panic_cannot_unwind(const Location &location) {
  panic_nounwind("panic in a function that cannot unwind", location);
}

void panic_null_pointer_dereference(const Location &location) {
  panic_nounwind_fmt(fmt::format_args<"null pointer dereference occurred">(),
                     false, location);
}

void panic_misaligned_pointer_dereference(usize required, usize found,
                                          const Location &location) {
  // `#x` prints both numbers in hex with a prefix: required 8 and found 4099 give "a multiple of
  // 0x8 but is 0x1003".
  panic_nounwind_fmt(
      fmt::format_args<"misaligned pointer dereference: address must be a "
                       "multiple of {:#x} but is {:#x}">(required, found),
      false, location);
}

void panic_invalid_enum_construction(u128 value, const Location &location) {
  panic_nounwind_fmt(
      fmt::format_args<"trying to construct an enum from an invalid value "
                       "{:#x}">(value),
      false, location);
}

void const_panic_fmt(const fmt::Arguments &args, const Location &location) {
  // Only the text before the first placeholder survives: pieces "a " and " b" around an argument
  // print just "a ". The length test keeps an empty piece list from being indexed.
  panic(args.pieces.len() == 0 ? Str("") : args.pieces[0], location);
}

static Str operator_text(AssertKind kind) {
  switch (kind) {
  case AssertKind::Eq:
    return "==";
  case AssertKind::Ne:
    return "!=";
  case AssertKind::Match:
    return "matches";
  }
  // Reached only by a value outside the three enumerators, which a cast to the u8-based enum can
  // produce; it reads as an equality check.
  return "==";
}

// Has the type-erased signature of a FormatFn. The cast is unchecked, so `text` must point to a
// Str object, not to its characters.
static fmt::Result write_text(const void *text, fmt::Formatter &f) {
  return f.write_str(*static_cast<const Str *>(text));
}
static fmt::Result write_arguments(const void *args, fmt::Formatter &f) {
  // Writes the nested message straight into the outer formatter's sink, so a caller's formatted
  // text lands in place as one argument of the assertion message.
  return fmt::write(f.sink(), *static_cast<const fmt::Arguments *>(args));
}

// The non-template half of assert_failed, which erases the operand types. Each operand pointer
// must come with the format function made for its type, since that function casts the pointer back
// unchecked.
void assert_failed_inner(AssertKind kind, const void *left,
                         fmt::rt::FormatFn left_fmt, const void *right,
                         fmt::rt::FormatFn right_fmt,
                         const fmt::Arguments *args, const Location &location) {
  Str op = operator_text(kind);
  // The message as literal pieces around the operator, the optional
  // arguments and the two operands' debug forms.
  if (args == nullptr) {
    // Pieces and values alternate, piece first. For Eq with operands 1 and 2 this gives "assertion
    // `left == right` failed\n  left: 1\n right: 2".
    const Str pieces[] = {"assertion `left ",
                          " right` failed\n  left: ", "\n right: "};
    const fmt::rt::Argument values[] = {
        fmt::rt::Argument::new_value(&op, &write_text),
        fmt::rt::Argument::new_value(left, left_fmt),
        fmt::rt::Argument::new_value(right, right_fmt)};
    // Does not return, so below this branch `args` is known to be non-null.
    panic_fmt(fmt::Arguments{pieces, values, {}}, location);
  }
  const Str pieces[] = {"assertion `left ",
                        " right` failed: ", "\n  left: ", "\n right: "};
  // The order has to follow the pieces: operator, caller's message, left, right. Swapping entries
  // would print values under the wrong labels.
  const fmt::rt::Argument values[] = {
      fmt::rt::Argument::new_value(&op, &write_text),
      fmt::rt::Argument::new_value(args, &write_arguments),
      fmt::rt::Argument::new_value(left, left_fmt),
      fmt::rt::Argument::new_value(right, right_fmt)};
  panic_fmt(fmt::Arguments{pieces, values, {}}, location);
}

namespace panic_const {
// The message is a template argument of format_args, so it has to be a literal known at compile
// time. The noreturn attribute and the default location come from the header's declarations, so a
// name added here needs its entry there too.
#define VELK_PANIC_CONST(name, message)                                        \
  void name(const Location &location) {                                        \
    panic_fmt(fmt::format_args<message>(), location);                          \
  }
VELK_PANIC_CONST(panic_const_add_overflow, "attempt to add with overflow")
VELK_PANIC_CONST(panic_const_sub_overflow, "attempt to subtract with overflow")
VELK_PANIC_CONST(panic_const_mul_overflow, "attempt to multiply with overflow")
VELK_PANIC_CONST(panic_const_div_overflow, "attempt to divide with overflow")
VELK_PANIC_CONST(panic_const_rem_overflow,
                 "attempt to calculate the remainder with overflow")
VELK_PANIC_CONST(panic_const_neg_overflow, "attempt to negate with overflow")
VELK_PANIC_CONST(panic_const_shl_overflow,
                 "attempt to shift left with overflow")
VELK_PANIC_CONST(panic_const_shr_overflow,
                 "attempt to shift right with overflow")
VELK_PANIC_CONST(panic_const_div_by_zero, "attempt to divide by zero")
VELK_PANIC_CONST(panic_const_rem_by_zero,
                 "attempt to calculate the remainder with a divisor of zero")
VELK_PANIC_CONST(panic_const_coroutine_resumed,
                 "coroutine resumed after completion")
VELK_PANIC_CONST(panic_const_coroutine_resumed_panic,
                 "coroutine resumed after panicking")
VELK_PANIC_CONST(panic_const_coroutine_resumed_drop,
                 "coroutine resumed after async drop")
VELK_PANIC_CONST(panic_const_async_fn_resumed,
                 "`async fn` resumed after completion")
VELK_PANIC_CONST(panic_const_async_fn_resumed_panic,
                 "`async fn` resumed after panicking")
VELK_PANIC_CONST(panic_const_async_fn_resumed_drop,
                 "`async fn` resumed after async drop")
VELK_PANIC_CONST(panic_const_async_gen_fn_resumed,
                 "`async gen fn` resumed after completion")
VELK_PANIC_CONST(panic_const_async_gen_fn_resumed_panic,
                 "`async gen fn` resumed after panicking")
VELK_PANIC_CONST(panic_const_async_gen_fn_resumed_drop,
                 "`async gen fn` resumed after async drop")
VELK_PANIC_CONST(panic_const_gen_fn_none,
                 "`gen fn` should just keep returning `None` after completion")
VELK_PANIC_CONST(panic_const_gen_fn_none_panic,
                 "`gen fn` should just keep returning `None` after panicking")
VELK_PANIC_CONST(panic_const_gen_fn_none_drop,
                 "`gen fn` resumed after async drop")
#undef VELK_PANIC_CONST
} // namespace panic_const

static fmt::Result write_message(const void *message, fmt::Formatter &f) {
  return f.write_str(*static_cast<const Str *>(message));
}

void precondition_failed(const char *message, usize length,
                         const Location &location) {
  // write_message expects the address of a Str, so the pointer and length are first joined into a
  // local one. It has to outlive the report, which it does because the call below never returns.
  Str text(message, length);
  const Str pieces[] = {"unsafe precondition violated: "};
  const fmt::rt::Argument args[] = {
      fmt::rt::Argument::new_value(&text, &write_message)};
  panic_nounwind_fmt(fmt::Arguments{pieces, args, {}}, false, location);
}

} // namespace velk::core::panicking
