// Helpers for in-process death tests (EXPECT_EXIT) of functions that only
// the test executable can reach.
#pragma once

#include <cstdlib>
#include <string>

#include "std/src/panic/catch_unwind.h"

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

// The exit status of a process whose main panicked.
inline constexpr int PANIC_EXIT_CODE = 101;

// Runs `body` in a death test's statement; a panic that unwinds out of it
// ends the process with status 101, as it ends a program whose main
// panics. (GoogleTest catches whatever unwinds out of the statement, a
// panic too, and would report it as an exception.)
template <class F> void exit_on_panic(F &&body) {
  auto outcome = velk::std::panic::catch_unwind(static_cast<F &&>(body));
  if (outcome.is_err())
    std::_Exit(PANIC_EXIT_CODE);
}

} // namespace velk_test
