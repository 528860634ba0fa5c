// Every core panic entry point with its message, caught in process: the
// payload is the message (a static one as itself), and the location is the
// caller's. The entry points that may not unwind are in
// child/nounwind.cpp.
#include "core/src/panicking.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/src/cell/borrow_panic.h"
#include "core/src/fmt/format_args.h"
#include "core/src/macros/assert.h"
#include "core/src/mem/conjure_zst.h"
#include "core/src/num/clamp_panic.h"
#include "core/src/num/overflow_panic.h"
#include "core/src/option.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "std/src/panic/catch_unwind.h"
#include "std/src/panicking/hook.h"
#include "std/src/panicking/payloads.h"

namespace {

namespace panicking = velk::core::panicking;
namespace panic_const = velk::core::panicking::panic_const;
using velk::core::panic::Location;

// The location the last panic reported; the hook prints nothing.
Location last_location{"", 0, 0, 0};
// The hook runs while the panic is being raised, so a test reads `last_location` only after
// `message_of` has returned. The assignment copies the struct but not the file name, which is
// still reached through its pointer and length. Each panic overwrites the previous record.
void recording_hook(const velk::std::panic::PanicHookInfo &info) {
  last_location = *info.location;
}

// The fixture swaps the panic hook around each test. Without it, the deliberate panics would go to
// whatever hook was installed before, and the location tests would have nothing to read.
class EntryPoints : public testing::Test {
protected:
  // Installed before each test body, so a test may raise a panic in its first statement.
  void SetUp() override {
    velk::std::panicking::set_hook(
        velk::std::panicking::PanicHook::from_fn(&recording_hook));
  }
  // Taking the hook uninstalls it, which keeps the recorder from outliving the test. The returned
  // hook is dropped on purpose, hence the cast.
  void TearDown() override { (void)velk::std::panicking::take_hook(); }
};

// The message of the panic `f` raises; fails the test when it returns.
std::string message_of(const std::function<void()> &f) {
  // The panic must be caught here, since letting it leave the test body would end the test before
  // the payload could be compared.
  auto r = velk::std::panic::catch_unwind([&] { f(); });
  // A return without a panic is recorded as a non-fatal failure, because the fatal assertion
  // macros cannot be used in a function that returns a value. The placeholder lets a table
  // continue with its next row.
  if (r.is_ok()) {
    ADD_FAILURE() << "no panic";
    return "<no panic>";
  }
  // The view may point into the payload that `r` holds, so the text is copied into a string before
  // `r` goes out of scope. The explicit length is needed because a `Str` carries its size and need
  // not end in a zero byte.
  velk::Str text = velk::std::panicking::payload_as_str(r.error_ref().as_ref());
  return std::string(text.as_ptr(), text.len());
}

// One row of a message table: a label for failure output, the call that must panic, and the
// complete text expected. `raise` is a `std::function` so that rows can capture locals by
// reference; those locals must outlive the `expect_messages` call.
struct MessageCase {
  const char *name;
  std::function<void()> raise;
  std::string message;
};

// Rows run in order and are compared by whole string, not by substring. A mismatch does not stop
// the loop, so one run shows every wrong message, and the trace tells which row it came from.
void expect_messages(const std::vector<MessageCase> &cases) {
  for (const MessageCase &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(message_of(c.raise), c.message);
  }
}

TEST_F(EntryPoints, PanicAndConstPanicFormats) {
  int n = 7;
  // Two pieces with no arguments between them tell the const path apart from full formatting:
  // joined they would read "first piecesecond", but the expected message is the first piece alone.
  static const velk::Str TWO_PIECES[] = {"first piece", "second"};
  expect_messages({
      {"panic", [] { panicking::panic("fixed text"); }, "fixed text"},
      {"panic_fmt",
       [&] { panicking::panic_fmt(velk::format_args<"n is {}">(n)); },
       "n is 7"},
      {"const_panic_fmt",
       [&] {
         // The two empty initializers leave everything but the pieces unset. The row after this
         // one leaves out the pieces too and expects an empty message, so the const path must
         // check for a first piece before reading it.
         velk::core::fmt::Arguments a{TWO_PIECES, {}, {}};
         panicking::const_panic_fmt(a);
       },
       "first piece"},
      {"const_panic_fmt without pieces",
       [] { panicking::const_panic_fmt(velk::core::fmt::Arguments{}); }, ""},
  });
}

TEST_F(EntryPoints, IndexingAndSliceMessages) {
  // Argument order matters here: `panic_bounds_check` takes index then length, while its text
  // names the length first. `slice_index_fail` takes start, end and length, and picks its message
  // in that order. With 4, 6, 3 both ends are past the length and the start is reported; with 1,
  // 6, 3 only the end is; with 2, 1, 3 both fit, so the reversed order is reported.
  expect_messages({
      {"bounds",
       [] { panicking::panic_bounds_check(5, 3, Location::caller()); },
       "index out of bounds: the len is 3 but the index is 5"},
      {"start past length",
       [] { velk::core::slice::slice_index_fail(4, 6, 3, Location::caller()); },
       "range start index 4 out of range for slice of length 3"},
      {"end past length",
       [] { velk::core::slice::slice_index_fail(1, 6, 3, Location::caller()); },
       "range end index 6 out of range for slice of length 3"},
      {"start past end",
       [] { velk::core::slice::slice_index_fail(2, 1, 3, Location::caller()); },
       "slice index starts at 2 but ends at 1"},
      {"copy_from_slice",
       [] {
         // The destination length comes first and the source length second, the reverse of their
         // order in the message.
         velk::core::slice::copy_from_slice_len_mismatch_fail(
             4, 9, Location::caller());
       },
       "copy_from_slice: source slice length (9) does not match destination "
       "slice length (4)"},
  });
}

TEST_F(EntryPoints, ValueAndCellMessages) {
  expect_messages({
      {"unwrap None",
       [] { velk::core::option::unwrap_failed(Location::caller()); },
       "called `Option::unwrap()` on a `None` value"},
      {"expect None",
       [] {
         // The message is passed as a pointer and a length; "wanted a value" is 14 characters, so
         // the number must change along with the text.
         velk::core::option::expect_failed("wanted a value", 14,
                                           Location::caller());
       },
       "wanted a value"},
      {"already borrowed", [] { velk::core::cell::panic_already_borrowed(); },
       "RefCell already borrowed"},
      {"already mutably borrowed",
       [] { velk::core::cell::panic_already_mutably_borrowed(); },
       "RefCell already mutably borrowed"},
      {"int_sqrt",
       [] { velk::core::num::int_sqrt::panic_for_negative_argument(); },
       "argument of integer square root cannot be negative"},
      {"clamp f64", [] { velk::core::num::float_clamp_failed(2.0, 1.5); },
       "min > max, or either was NaN. min = 2.0, max = 1.5"},
      {"clamp f32 NaN",
       [] {
         // A NaN bound has to reach the same message as min > max, although a comparison with NaN
         // is false. Whole values keep their decimal, so 0.0f prints as "0.0".
         velk::core::num::float_clamp_failed(0.0f, __builtin_nanf(""),
                                             Location::caller());
       },
       "min > max, or either was NaN. min = 0.0, max = NaN"},
      {"conjure_zst", [] { velk::core::mem::conjure_zst_failed("Big<u32>"); },
       "mem::conjure_zst invoked on type Big<u32>"},
  });
}

// These entry points take no arguments and have fixed texts, so the table pins the wording of each
// one. Among the `gen fn` rows, the drop case says "resumed after async drop" and does not follow
// the "keep returning `None`" wording of its two siblings.
TEST_F(EntryPoints, ArithmeticAndCoroutineMessages) {
  namespace overflow = velk::core::num::overflow_panic;
  expect_messages({
      {"add", [] { panic_const::panic_const_add_overflow(); },
       "attempt to add with overflow"},
      {"sub", [] { panic_const::panic_const_sub_overflow(); },
       "attempt to subtract with overflow"},
      {"mul", [] { panic_const::panic_const_mul_overflow(); },
       "attempt to multiply with overflow"},
      {"div", [] { panic_const::panic_const_div_overflow(); },
       "attempt to divide with overflow"},
      {"rem", [] { panic_const::panic_const_rem_overflow(); },
       "attempt to calculate the remainder with overflow"},
      {"neg", [] { panic_const::panic_const_neg_overflow(); },
       "attempt to negate with overflow"},
      {"shl", [] { panic_const::panic_const_shl_overflow(); },
       "attempt to shift left with overflow"},
      {"shr", [] { panic_const::panic_const_shr_overflow(); },
       "attempt to shift right with overflow"},
      {"div by zero", [] { panic_const::panic_const_div_by_zero(); },
       "attempt to divide by zero"},
      {"rem by zero", [] { panic_const::panic_const_rem_by_zero(); },
       "attempt to calculate the remainder with a divisor of zero"},
      {"coroutine", [] { panic_const::panic_const_coroutine_resumed(); },
       "coroutine resumed after completion"},
      {"coroutine panic",
       [] { panic_const::panic_const_coroutine_resumed_panic(); },
       "coroutine resumed after panicking"},
      {"coroutine drop",
       [] { panic_const::panic_const_coroutine_resumed_drop(); },
       "coroutine resumed after async drop"},
      {"async fn", [] { panic_const::panic_const_async_fn_resumed(); },
       "`async fn` resumed after completion"},
      {"async fn panic",
       [] { panic_const::panic_const_async_fn_resumed_panic(); },
       "`async fn` resumed after panicking"},
      {"async fn drop",
       [] { panic_const::panic_const_async_fn_resumed_drop(); },
       "`async fn` resumed after async drop"},
      {"async gen fn", [] { panic_const::panic_const_async_gen_fn_resumed(); },
       "`async gen fn` resumed after completion"},
      {"async gen fn panic",
       [] { panic_const::panic_const_async_gen_fn_resumed_panic(); },
       "`async gen fn` resumed after panicking"},
      {"async gen fn drop",
       [] { panic_const::panic_const_async_gen_fn_resumed_drop(); },
       "`async gen fn` resumed after async drop"},
      {"gen fn", [] { panic_const::panic_const_gen_fn_none(); },
       "`gen fn` should just keep returning `None` after completion"},
      {"gen fn panic", [] { panic_const::panic_const_gen_fn_none_panic(); },
       "`gen fn` should just keep returning `None` after panicking"},
      {"gen fn drop", [] { panic_const::panic_const_gen_fn_none_drop(); },
       "`gen fn` resumed after async drop"},
      // The overflow family raises the same eight messages.
      {"overflow add", [] { overflow::add(); }, "attempt to add with overflow"},
      {"overflow sub", [] { overflow::sub(); },
       "attempt to subtract with overflow"},
      {"overflow mul", [] { overflow::mul(); },
       "attempt to multiply with overflow"},
      {"overflow div", [] { overflow::div(); },
       "attempt to divide with overflow"},
      {"overflow rem", [] { overflow::rem(); },
       "attempt to calculate the remainder with overflow"},
      {"overflow neg", [] { overflow::neg(); },
       "attempt to negate with overflow"},
      {"overflow shl", [] { overflow::shl(); },
       "attempt to shift left with overflow"},
      {"overflow shr", [] { overflow::shr(); },
       "attempt to shift right with overflow"},
  });
}

TEST_F(EntryPoints, StaticMessagesAreNotCopied) {
  // Static storage lets the captureless lambda name the array and keeps the bytes alive for as
  // long as the payload refers to them.
  static const char TEXT[] = "kept in place";
  // `sizeof TEXT` counts the terminating zero, so 14 - 1 gives the 13 characters of the message.
  auto r = velk::std::panic::catch_unwind(
      [] { panicking::panic(velk::Str(TEXT, sizeof TEXT - 1)); });
  ASSERT_TRUE(r.is_err());
  // The payload is examined by type here, not through `payload_as_str`, because a message stored
  // as an owned string would give the same text. A null result means the payload is not a `Str`.
  const velk::Str *payload = r.error_ref().as_ref().downcast_ref<velk::Str>();
  ASSERT_NE(payload, nullptr);
  // Both sides are character pointers, so this compares addresses. A copied message would have
  // equal text and still fail.
  EXPECT_EQ(payload->as_ptr(), TEXT);
}

TEST_F(EntryPoints, EachReportsItsCallersLocation) {
  // The panicking call must stay on the very next line and fit on it; a line inserted between the
  // two, or a reformatted lambda, breaks the expected number.
  const velk::u32 line = __LINE__ + 1;
  (void)message_of([] { panic_const::panic_const_div_by_zero(); });
  EXPECT_EQ(last_location.line, line);
  // The name is built from pointer and length, without relying on a terminating zero.
  std::string file(last_location.file, last_location.file_len);
  // Only the file's own name is searched for, since the directory part depends on how the build
  // passes the path.
  EXPECT_NE(file.find("entry_points_test.cpp"), std::string::npos) << file;
}

TEST_F(EntryPoints, AssertionMessages) {
  int one = 1, two = 2;
  velk::Str who = "me";
  // A message given to the equality macros is added after "failed: " and the operands still
  // follow. Given to the plain macro, it replaces the whole text, so the last row expects just "1
  // <= 2", with neither the prefix nor the expression.
  expect_messages({
      {"eq", [&] { VELK_ASSERT_EQ(one, two); },
       "assertion `left == right` failed\n  left: 1\n right: 2"},
      {"ne", [&] { VELK_ASSERT_NE(one, one); },
       "assertion `left != right` failed\n  left: 1\n right: 1"},
      {"eq with message", [&] { VELK_ASSERT_EQ(one, two, "ids of {}", who); },
       "assertion `left == right` failed: ids of me\n  left: 1\n right: 2"},
      {"ne with message", [&] { VELK_ASSERT_NE(two, two, "twice"); },
       "assertion `left != right` failed: twice\n  left: 2\n right: 2"},
      {"matches",
       [&] {
         // The match kind is raised by calling the function directly. `PatternText` makes the
         // right side print as the bare pattern, without the quotes a string operand could get.
         panicking::assert_failed(panicking::AssertKind::Match, one,
                                  panicking::PatternText{"Some(_)"},
                                  Location::caller());
       },
       "assertion `left matches right` failed\n  left: 1\n right: Some(_)"},
      {"plain", [&] { VELK_ASSERT(one > two); }, "assertion failed: one > two"},
      {"plain with message",
       [&] { VELK_ASSERT(one > two, "{} <= {}", one, two); }, "1 <= 2"},
  });
}

TEST_F(EntryPoints, PassingAssertionsEvaluateOperandsOnce) {
  int calls = 0;
  // Each evaluation returns the next number, so an operand evaluated twice would shift every later
  // value as well as the final count.
  auto next = [&calls] { return ++calls; };
  VELK_ASSERT_EQ(next(), 1);
  VELK_ASSERT_NE(next(), 1);
  // The third call yields 3 and the condition holds, so the message argument must stay
  // unevaluated. If it were computed eagerly, `calls` would end at 4.
  VELK_ASSERT(next() == 3, "never formatted {}", next());
  EXPECT_EQ(calls, 3);
}

TEST_F(EntryPoints, AssertionsReportTheMacrosLocation) {
  int one = 1;
  // As with the direct call, the assertion must stay on the next line. The number expected is that
  // of the line using the macro, not of a line in the header that defines it.
  const velk::u32 line = __LINE__ + 1;
  (void)message_of([&] { VELK_ASSERT_EQ(one, 2); });
  EXPECT_EQ(last_location.line, line);
}

} // namespace
