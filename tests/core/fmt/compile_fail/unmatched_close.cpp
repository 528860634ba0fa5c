// A lone closing brace.
// expect: format string: unmatched '}'
#include "core/src/fmt/format_args.h"
#include "tests/core/fmt/compile_fail/sink.h"

void snippet(Sink &sink);
void snippet(Sink &sink) { (void)velk::write<"value} {}">(sink, 1); }
