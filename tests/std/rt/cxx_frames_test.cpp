// C++ exceptions of a program pass through the frames of the shared object:
// they arrive intact at the program's catch, and the library's destructors
// on the way run, innermost first. The library does not depend on the C++
// library for this; the program brings its own.
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

namespace {

struct ThroughCase {
  const char *name;
  const char *expected_stdout;
};

constexpr ThroughCase THROUGH_CASES[] = {
    {"once", "caught 42 thrown\n"
             "once poisoned\n"
             "forced call sees poisoned\n"
             "once complete\n"},
    // The inner guard has run when the program's destructor above it runs;
    // the outer one only after.
    {"nested", "unwinding: inner poisoned\n"
               "caught 42\n"
               "outer poisoned, inner poisoned\n"},
    {"rethrow", "caught 7 first rethrown\n"
                "once poisoned\n"},
};

TEST(CxxFrames, ProgramExceptionsPassThroughLibraryFrames) {
  for (const ThroughCase &c : THROUGH_CASES) {
    SCOPED_TRACE(c.name);
    velk_test::ChildResult r =
        velk_test::run_child_with_args("std_rt_cxx_exception", {c.name});
    EXPECT_EQ(r.exit_code(), 0) << r.describe() << r.stderr_text;
    EXPECT_EQ(r.stdout_text, c.expected_stdout);
    EXPECT_EQ(r.stderr_text, "");
  }
}

} // namespace
