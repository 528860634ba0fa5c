// Helpers for in-process death tests (EXPECT_EXIT) of functions that only
// the test executable can reach.
#pragma once

#include <string>

namespace velk_test {

// The end of a dying child's standard error in an EXPECT_EXIT pattern:
// under qemu-user the emulator adds a line of its own when the guest dies
// of a signal, and nothing else may follow the expected text.
inline std::string stderr_end() {
  return VELK_TEST_UNDER_EMULATOR
             ? "(qemu: uncaught target signal [0-9]+ \\([A-Za-z ]+\\) - "
               "core dumped\n)?$"
             : "$";
}

} // namespace velk_test
