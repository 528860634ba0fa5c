// A width argument that is not an integer.
// expect: must be an integer
#include "core/src/fmt/format_args.h"
#include "tests/core/fmt/compile_fail/sink.h"

void snippet(Sink &sink);
void snippet(Sink &sink) {
  (void)velk::write<"{:1$}">(sink, 1, velk::Str("5"));
}
