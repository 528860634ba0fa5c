// A program outside the tree that prints formatted text through the
// umbrella headers alone; tools/check_install.sh compares its output.
#include "velk/format.h"
#include "velk/print.h"
#include "velk/process.h"
#include "velk/time.h"

namespace {

int probe_main() {
  velk::println<"{} + {} = {}">(1, 2, 3);
  velk::println<"[{:>6}] [{:<6}] [{:^6}] [{:06.2}]">("ab", -12,
                                                     velk::Char(U'c'), 3.14159);
  velk::println<"{:#x} {:#o} {:#b} {:e}">(255, 8, 5, 1500.0);
  velk::println<"{:?} {:?} {:?}">(
      velk::Str("tab\there"), velk::Char(U'\''),
      velk::core::time::Duration::from_millis(1500));
  velk::String s = velk::format<"{}-{:02}">(7, 5);
  velk::print<"{} ({} bytes)\n">(s, s.len());
  velk::eprintln<"to standard error">();
  return 0;
}

} // namespace

VELK_MAIN(probe_main)
