// A width taken from a missing argument.
// expect: format string: width or precision argument position out of range
#include "core/src/fmt/format_args.h"
#include "tests/core/fmt/compile_fail/sink.h"

void snippet(Sink &sink);
void snippet(Sink &sink) { (void)velk::write<"{:2$}">(sink, 1, 2); }
