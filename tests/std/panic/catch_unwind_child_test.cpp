// Catch points seen from outside the process: the exception object's block
// is freed at the catch, and foreign exceptions end the process with their
// fatal lines.
#include <csignal>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace {

using velk_test::ChildResult;
using velk_test::run_child_with_args;

TEST(CatchUnwindChild, FreesTheExceptionObjectAndHandsOverThePayload) {
  ChildResult r =
      run_child_with_args("std_panic_alloc_count", {"raise_and_catch"});
  ASSERT_TRUE(r.exited()) << r.describe();
  EXPECT_EQ(r.exit_code(), 0) << r.describe();
  // The payload's block (three words), the exception object (56 bytes:
  // the unwinder's header, the canary and the payload's two words) and the
  // exception object freed at the catch; nothing else.
  EXPECT_EQ(r.stdout_text, "alloc 24 8\nalloc 56 8\ndealloc 56 8\n");
  EXPECT_EQ(r.stderr_text, "");
}

struct ForeignCase {
  const char *name;
  const char *stdout_text;
  const char *stderr_text; // empty: the child exits with 0
};

constexpr const char *FOREIGN =
    "fatal runtime error: Velk cannot catch foreign exceptions, aborting\n";

const ForeignCase FOREIGN_CASES[] = {
    // The C++ exception is deleted (its object destroyed) before the abort.
    {"cxx_exception_at_catch_point", "C++ exception destroyed\n", FOREIGN},
    // C++ deletes the panic at the end of its handler: the payload is
    // dropped, then the process ends.
    {"panic_caught_by_cxx_not_rethrown", "caught by C++\npayload dropped\n",
     "fatal runtime error: Velk panics must be rethrown, aborting\n"},
    {"panic_caught_by_cxx_and_rethrown", "caught by C++\narrived intact\n", ""},
    // Another copy's exception is refused and left alone.
    {"right_class_wrong_canary", "", FOREIGN},
    {"panic_without_catch_point", "",
     "fatal runtime error: failed to initiate panic, error 5, aborting\n"},
};

TEST(CatchUnwindChild, ForeignExceptionsEndTheProcessWithTheirLines) {
  for (const ForeignCase &c : FOREIGN_CASES) {
    SCOPED_TRACE(c.name);
    ChildResult r = run_child_with_args("std_panic_foreign", {c.name});
    EXPECT_EQ(r.stdout_text, c.stdout_text);
    EXPECT_EQ(r.stderr_text, c.stderr_text);
    if (*c.stderr_text == '\0') {
      EXPECT_TRUE(r.exited() && r.exit_code() == 0) << r.describe();
    } else {
      EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
    }
  }
}

TEST(CatchUnwindChild, PanicWhileAnotherRuntimeDeletesAPanicAborts) {
  ChildResult r = run_child_with_args("std_panic_foreign",
                                      {"payload_drop_panics_when_cxx_deletes"});
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  EXPECT_EQ(r.stdout_text, "caught by C++\npayload drop panics\n");
  // The report's frame is the panic handler's; its last words are fixed.
  EXPECT_NE(r.stderr_text.find("panic in a function that cannot unwind\n"),
            std::string::npos)
      << r.stderr_text;
  EXPECT_EQ(r.stderr_text.find("must be rethrown"), std::string::npos)
      << r.stderr_text;
}

} // namespace
