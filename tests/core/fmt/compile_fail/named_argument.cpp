// Named arguments have no C++ spelling.
// expect: format string: named arguments are not supported
#include "core/src/fmt/format_args.h"
#include "tests/core/fmt/compile_fail/sink.h"

void snippet(Sink &sink);
void snippet(Sink &sink) { (void)velk::write<"{name}">(sink, 1); }
