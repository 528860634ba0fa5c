// Characters after the trait.
// expect: format string: invalid format spec
#include "core/src/fmt/format_args.h"
#include "tests/core/fmt/compile_fail/sink.h"

void snippet(Sink &sink);
void snippet(Sink &sink) { (void)velk::write<"{:x }">(sink, 1); }
