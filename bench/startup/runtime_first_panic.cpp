// A program started through the runtime whose main catches two panics and
// returns: the first loads the GCC unwinder, the second finds it loaded.
// Built without exception tables and linked by the C driver, as a program
// that is not C++, so that nothing but the library's first unwind brings
// the unwinder in. When descriptor 3 is open (startup_bench opens a pipe
// there), it writes the two catches' durations to it, in nanoseconds, as
// two native 64-bit words.
#include "core/src/panicking.h"
#include "std/src/panic/catch_unwind.h"
#include "std/src/panic/panic_hook_info.h"
#include "std/src/panicking/hook.h"
#include "std/src/rt/entry.h"

#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

void silent_hook(const velk::std::panic::PanicHookInfo &) {}

std::uint64_t now_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1000000000u +
         static_cast<std::uint64_t>(t.tv_nsec);
}

std::uint64_t time_one_panic() {
  const std::uint64_t start = now_ns();
  auto r = velk::std::panic::catch_unwind(
      [] { velk::core::panicking::panic("startup bench"); });
  const std::uint64_t end = now_ns();
  return r.is_err() ? end - start : 0;
}

int program_main() {
  velk::std::panicking::set_hook(
      velk::std::panicking::PanicHook::from_fn(silent_hook));
  const std::uint64_t times[2] = {time_one_panic(), time_one_panic()};
  if (times[0] == 0 || times[1] == 0)
    return 1;
  if (fcntl(3, F_GETFD) != -1 &&
      write(3, times, sizeof times) != static_cast<ssize_t>(sizeof times))
    return 1;
  return 0;
}

} // namespace

VELK_MAIN(program_main)
