// A char32_t may hold any value, so it is not formatted as a character.
// expect: argument type has no Display
#include "core/src/fmt/format_args.h"
#include "tests/core/fmt/compile_fail/sink.h"

void snippet(Sink &sink);
void snippet(Sink &sink) { (void)velk::write<"{}">(sink, U'x'); }
