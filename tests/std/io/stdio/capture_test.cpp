// Output capture: the per-thread slot, the process-wide flag, and the
// protocol that keeps a print made while rendering out of the capture.
#include "std/src/io/stdio/capture.h"

#include "alloc/src/fmt.h"
#include "core/src/fmt/format_args.h"
#include "core/src/panicking.h"
#include "std/src/panic/catch_unwind.h"
#include "tests/support/catch_panic.h"
#include "tests/support/panic_report.h"

#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using velk::std::io::stdio::LocalStream;
using velk::std::io::stdio::new_capture;
using velk::std::io::stdio::OUTPUT_CAPTURE_USED;
using velk::std::io::stdio::print_to_buffer_if_capture_used;
using velk::std::io::stdio::set_output_capture;
using velk::std::io::stdio::try_set_output_capture;

using Sink = velk::Option<LocalStream>;

// Builds the string from pointer and length together, so the captured bytes need no terminating
// zero.
std::string text_of(const LocalStream &sink) {
  velk::Vec<velk::u8> bytes = sink->take();
  return std::string(reinterpret_cast<const char *>(bytes.as_ptr()),
                     bytes.len());
}

// The format string is a template argument and the values are packed by format_args. True means
// the capture took the text; false means nothing was captured and the caller still has to print.
template <velk::FormatString S, class... A> bool capture_print(const A &...a) {
  return print_to_buffer_if_capture_used(velk::format_args<S>(a...));
}

// Removes the capture of the calling thread when the test ends, whatever
// the outcome.
struct Uninstall {
  // Declared first in a test, it is destroyed last. Without it a failed ASSERT would leave the
  // sink in the slot, and later tests on the same thread would start with a capture installed.
  ~Uninstall() { (void)set_output_capture(velk::None); }
};

TEST(OutputCaptureDeathTest, EmptySinkInAProcessThatNeverCapturedIsANoOp) {
  // The threadsafe style runs the test binary afresh for the child, so the process-wide flag is
  // still unset there even if other tests have already captured.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Sink previous = set_output_capture(velk::None);
        const bool used = OUTPUT_CAPTURE_USED.load(velk::atomic::Relaxed);
        const bool printed = capture_print<"x">();
        _exit(previous.is_none() && !used && !printed ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(OutputCapture, InstallReturnsThePreviousSinkAndCollectsPrints) {
  Uninstall uninstall;
  LocalStream first = new_capture();
  LocalStream second = new_capture();
  // The slot gets a clone while the test keeps its own handle, which it needs later to read the
  // text and to compare identity.
  EXPECT_TRUE(set_output_capture(velk::Some(first.clone())).is_none());
  EXPECT_TRUE(OUTPUT_CAPTURE_USED.load(velk::atomic::Relaxed));
  EXPECT_TRUE((capture_print<"{} and {}\n">(1, "two")));

  Sink previous = set_output_capture(velk::Some(second.clone()));
  ASSERT_TRUE(previous.is_some());
  EXPECT_TRUE(LocalStream::ptr_eq(*previous, first));
  EXPECT_TRUE(capture_print<"second">());

  Sink removed = set_output_capture(velk::None);
  ASSERT_TRUE(removed.is_some());
  EXPECT_TRUE(LocalStream::ptr_eq(*removed, second));
  // Nothing installed: the caller prints to the real stream.
  EXPECT_FALSE(capture_print<"lost">());

  // Each sink holds just what was printed while it was installed, so the swap moved no text and
  // "lost" is in neither.
  EXPECT_EQ(text_of(first), "1 and two\n");
  EXPECT_EQ(text_of(second), "second");
}

TEST(OutputCapture, OnlyTheInstallingThreadIsCaptured) {
  Uninstall uninstall;
  LocalStream sink = new_capture();
  (void)set_output_capture(velk::Some(sink.clone()));
  // Starts as true, so the false expected below can only come from the thread's own call.
  bool other_captured = true;
  std::thread([&] { other_captured = capture_print<"other">(); }).join();
  EXPECT_FALSE(other_captured);
  EXPECT_TRUE(capture_print<"mine">());
  EXPECT_EQ(text_of(sink), "mine");
}

TEST(OutputCapture, ThreadsSharingOneSinkKeepEachWriteWhole) {
  LocalStream sink = new_capture();
  constexpr int THREADS = 4;
  constexpr int LINES = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&sink, t] {
      // The slot is per thread, so each thread installs and removes its own clone; the test's
      // thread installs none.
      Uninstall uninstall;
      (void)set_output_capture(velk::Some(sink.clone()));
      for (int i = 0; i < LINES; ++i)
        (void)capture_print<"thread {} line {:03}\n">(t, i);
    });
  for (std::thread &t : threads)
    t.join();
  const std::string text = text_of(sink);
  // Matches complete lines only: a write split by another thread's would break a match and lower
  // the count below 800.
  std::regex line("thread [0-3] line [0-9]{3}\n");
  int count = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end;
       ++it)
    ++count;
  EXPECT_EQ(count, THREADS * LINES);
  EXPECT_EQ(text.size(), static_cast<size_t>(THREADS * LINES) * 18);
}

// A value whose formatting prints through the capture protocol itself, as
// a Display that calls println would.
struct PrintsWhileFormatted {
  // Pointers, because fmt receives the value as const yet has to report back to the test.
  bool *nested_captured;
  LocalStream *replacement;
};

} // namespace

// Specialized outside the unnamed namespace, which does not enclose velk::core::fmt, and ahead of
// the first print that needs it.
template <> struct velk::core::fmt::Display<PrintsWhileFormatted> {
  static Result fmt(const PrintsWhileFormatted &p, Formatter &f) {
    *p.nested_captured = capture_print<"nested">();
    // Installed while the sink is out of the slot: dropped when it returns.
    (void)set_output_capture(velk::Some(p.replacement->clone()));
    return f.write_str("outer");
  }
};

namespace {

TEST(OutputCapture, APrintWhileRenderingGoesToTheRealStream) {
  Uninstall uninstall;
  LocalStream sink = new_capture();
  LocalStream replacement = new_capture();
  (void)set_output_capture(velk::Some(sink.clone()));
  bool nested_captured = true;
  PrintsWhileFormatted value{&nested_captured, &replacement};
  EXPECT_TRUE(capture_print<"[{}]">(value));
  EXPECT_FALSE(nested_captured);
  // Only the text written through the formatter arrives, between the literal brackets; "nested" is
  // absent.
  EXPECT_EQ(text_of(sink), "[outer]");
  // The sink is back in the slot; the one installed meanwhile is gone.
  Sink current = set_output_capture(velk::None);
  ASSERT_TRUE(current.is_some());
  EXPECT_TRUE(LocalStream::ptr_eq(*current, sink));
  // One handle left, the local one, proves that the clone installed during rendering was released.
  EXPECT_EQ(replacement.strong_count(), 1u);
}

TEST(OutputCapture, ThePanicReportLandsInTheCapture) {
  Uninstall uninstall;
  LocalStream sink = new_capture();
  (void)set_output_capture(velk::Some(sink.clone()));
  auto r = velk::std::panic::catch_unwind(
      [] { velk::core::panicking::panic("captured report"); });
  EXPECT_TRUE(r.is_err());
  const std::string text = text_of(sink);
  // The dot does not match a newline here, so the location must be on the same line as the thread
  // name.
  EXPECT_TRUE(std::regex_search(
      text, std::regex("^\nthread '[^']*' \\([0-9]+\\) panicked at "
                       ".*capture_test\\.cpp:[0-9]+:[0-9]+:\ncaptured "
                       "report\n")))
      << text;
}

// Runs at thread exit, after the capture slot of the thread is gone: the
// destructor of a thread-local registered before the slot was first used
// runs after the slot's.
struct LateUser {
  // A member is destroyed after the destructor body, so the sink is still usable throughout
  // ~LateUser.
  LocalStream sink = new_capture();
  ~LateUser();
};

// Filled in by the exiting thread and read after join, so no lock is needed. The defaults make the
// test fail if the destructor never runs.
struct LateResults {
  bool try_failed = false;
  bool dropped_on_failure = false;
  std::optional<std::string> panic_text;
};
LateResults late_results;

LateUser::~LateUser() {
  // The clone passed below raises the count by one; equality afterwards shows the failed call kept
  // no handle, not even in r, which is still alive.
  const velk::usize before = sink.strong_count();
  auto r = try_set_output_capture(velk::Some(sink.clone()));
  late_results.try_failed = r.is_err();
  late_results.dropped_on_failure = sink.strong_count() == before;
  // The panic has to be caught here, since one escaping a destructor would terminate the process.
  late_results.panic_text = velk_test::panic_message(
      [this] { (void)set_output_capture(velk::Some(sink.clone())); });
}

thread_local std::optional<LateUser> late_user;

TEST(OutputCapture, AfterTheSlotIsTornDownInstallingFails) {
  std::thread([] {
    // Must precede the first use of the slot: thread-locals are destroyed in reverse order of
    // construction.
    late_user.emplace();
    (void)set_output_capture(velk::Some(late_user->sink.clone()));
  }).join();
  EXPECT_TRUE(late_results.try_failed);
  EXPECT_TRUE(late_results.dropped_on_failure);
  EXPECT_EQ(late_results.panic_text,
            "cannot access a Thread Local Storage value during or after "
            "destruction: AccessError");
}

} // namespace
