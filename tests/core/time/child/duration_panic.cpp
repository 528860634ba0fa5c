// Breaks one contract of Duration, named by argv[1]; each panics.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/src/time.h"

using velk::core::time::Duration;

int main(int argc, char **argv) {
  // Past this check argc is 2, so argc - 2 is zero at run time without being a constant in the
  // source. That makes secs UINT64_MAX and the divisor of the "div" case 0.
  if (argc != 2)
    return 2;
  const char *what = argv[1];
  // Read from the environment-free argument count so that nothing folds.
  const uint64_t secs = UINT64_MAX - static_cast<uint64_t>(argc - 2);
  if (std::strcmp(what, "new") == 0)
    (void)Duration(secs, 1'000'000'000);
  if (std::strcmp(what, "add") == 0)
    (void)(Duration(secs, 1) + Duration(0, 999'999'999));
  if (std::strcmp(what, "sub") == 0)
    (void)(Duration(1, 0) - Duration(1, 1));
  // secs / 2 + 1 is 2^63, the smallest number of whole seconds that overflows when doubled.
  if (std::strcmp(what, "mul") == 0)
    (void)(Duration(secs / 2 + 1, 0) * 2u);
  if (std::strcmp(what, "div") == 0)
    (void)(Duration(1, 0) / static_cast<uint32_t>(argc - 2));
  if (std::strcmp(what, "from_secs_negative") == 0)
    (void)Duration::from_secs_f64(-std::atof("1.5"));
  if (std::strcmp(what, "from_secs_nan") == 0)
    (void)Duration::from_secs_f32(std::strtof("nan", nullptr));
  if (std::strcmp(what, "mul_f64_overflow") == 0)
    (void)Duration(secs, 0).mul_f64(2.0);
  // Reached when the name matches no case or the chosen operation returned.
  return 3;
}
