// Iteration counts for the lock stress tests, scaled down where each
// operation costs far more (emulated atomics and system calls, sanitizer
// instrumentation) so that every test stays well under its time budget.
#pragma once

namespace velk_test {

#if VELK_TEST_UNDER_EMULATOR || VELK_TEST_UNDER_SANITIZER
inline constexpr int STRESS_DIVISOR = 2;
#else
inline constexpr int STRESS_DIVISOR = 1;
#endif

// `native` iterations scaled for the current build.
constexpr int stress_iterations(int native) { return native / STRESS_DIVISOR; }

} // namespace velk_test
