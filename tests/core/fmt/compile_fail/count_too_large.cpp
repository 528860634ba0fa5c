// A fixed width above 16 bits.
// expect: format string: width or precision does not fit in 16 bits
#include "core/src/fmt/format_args.h"
#include "tests/core/fmt/compile_fail/sink.h"

void snippet(Sink &sink);
void snippet(Sink &sink) { (void)velk::write<"{:65536}">(sink, 1); }
