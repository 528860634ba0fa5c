// Moves an Instant or a SystemTime out of range with the panicking operator
// named by argv[1].
#include <cstring>

#include "std/src/time.h"

using velk::core::time::Duration;
using velk::std::time::Instant;
using velk::std::time::SystemTime;
using velk::std::time::UNIX_EPOCH;

// Each name selects one operator whose result cannot be represented, so the run is expected to end
// inside that operator and not reach the last return. Exit code 2 marks a wrong argument count,
// and 3 marks a name that matched nothing or an operator that returned.
int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  const char *what = argv[1];
  if (std::strcmp(what, "instant_add") == 0)
    (void)(Instant::now() + Duration::MAX);
  if (std::strcmp(what, "instant_add_assign") == 0) {
    Instant t = Instant::now();
    t += Duration::MAX;
  }
  if (std::strcmp(what, "instant_sub") == 0)
    (void)(Instant::now() - Duration::MAX);
  if (std::strcmp(what, "instant_sub_assign") == 0) {
    Instant t = Instant::now();
    t -= Duration::MAX;
  }
  if (std::strcmp(what, "system_time_add") == 0)
    (void)(UNIX_EPOCH + Duration(uint64_t{1} << 63, 0));
  if (std::strcmp(what, "system_time_add_assign") == 0) {
    SystemTime t = SystemTime::now();
    t += Duration::MAX;
  }
  // The epoch less 2^63 s is exactly the lowest second, so the one extra nanosecond is what
  // overflows.
  if (std::strcmp(what, "system_time_sub") == 0)
    (void)(UNIX_EPOCH - Duration(uint64_t{1} << 63, 1));
  if (std::strcmp(what, "system_time_sub_assign") == 0) {
    SystemTime t = SystemTime::now();
    t -= Duration::MAX;
  }
  return 3;
}
