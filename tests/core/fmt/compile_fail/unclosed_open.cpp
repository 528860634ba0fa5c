// A placeholder that never closes.
// expect: format string: unclosed '{'
#include "core/src/fmt/format_args.h"
#include "tests/core/fmt/compile_fail/sink.h"

void snippet(Sink &sink);
void snippet(Sink &sink) { (void)velk::write<"value {0:>5">(sink, 1); }
