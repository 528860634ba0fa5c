// An argument no placeholder uses.
// expect: format string: too many arguments
#include "core/src/fmt/format_args.h"
#include "tests/core/fmt/compile_fail/sink.h"

void snippet(Sink &sink);
void snippet(Sink &sink) { (void)velk::write<"{}">(sink, 1, 2); }
