// Every feature in one string compiles: proves the harness.
// expect: success
#include "core/src/fmt/format_args.h"
#include "tests/core/fmt/compile_fail/sink.h"

void snippet(Sink &sink);
void snippet(Sink &sink) {
  int x = 1;
  (void)velk::write<
      "{{}} {} {1:>+#08x} {:.*} {:>1$.0$?} {4:p} {2:\xE2\x86\x92^5}">(
      sink, x, 2u, "s", true, &x);
}
