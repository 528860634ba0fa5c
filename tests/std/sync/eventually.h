// Polling helpers for the lock tests: wait, with a generous bound, for
// another thread to reach a state that can only be observed from outside.
#pragma once

#include <chrono>
#include <thread>

namespace velk_test {

// How long a test waits for something that should happen promptly before it
// calls it a failure; long enough for a loaded emulator.
inline constexpr std::chrono::seconds EVENTUALLY_LIMIT{20};

// Polls `done` until it returns true (result true) or the limit passes.
template <class Pred> bool eventually(Pred done) {
  auto deadline = std::chrono::steady_clock::now() + EVENTUALLY_LIMIT;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// Lets another thread run for a while, for checks that something has NOT
// happened (a blocked thread is still blocked).
inline void settle() {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

} // namespace velk_test
