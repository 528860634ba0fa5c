// The prelude: a program with `using namespace velk::prelude;` that also
// uses the C++ library's names compiles in ISO and in GNU mode, and its
// names are the library's own.
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

namespace {

TEST(Prelude, ProgramsUsingItBesideTheCxxLibraryBuildAndRunInBothModes) {
  for (const char *child :
       {"velk_prelude_program", "velk_prelude_program_gnu"}) {
    SCOPED_TRACE(child);
    velk_test::ChildResult r = velk_test::run_child(child);
    ASSERT_TRUE(r.exited()) << r.describe();
    EXPECT_EQ(r.exit_code(), 0);
    EXPECT_EQ(r.stdout_text, "2+3 3 -4\n"
                             "1.5s -3 0.5\n"
                             "Some(4) None\n"
                             "5 true\n"
                             "true\n");
    EXPECT_EQ(r.stderr_text, "to stderr\n");
  }
}

} // namespace
