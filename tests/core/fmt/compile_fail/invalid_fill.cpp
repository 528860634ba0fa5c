// A fill that is not a character: an encoded surrogate before the
// alignment.
// expect: format string: invalid format spec
#include "core/src/fmt/format_args.h"
#include "tests/core/fmt/compile_fail/sink.h"

void snippet(Sink &sink);
void snippet(Sink &sink) { (void)velk::write<"{:\xED\xA0\x80<5}">(sink, 1); }
