// A trait letter that does not exist.
// expect: format string: unknown format trait
#include "core/src/fmt/format_args.h"
#include "tests/core/fmt/compile_fail/sink.h"

void snippet(Sink &sink);
void snippet(Sink &sink) { (void)velk::write<"{:y}">(sink, 1); }
