// A type without the trait its placeholder names.
// expect: argument type has no LowerHex
#include "core/src/fmt/format_args.h"
#include "tests/core/fmt/compile_fail/sink.h"

void snippet(Sink &sink);
void snippet(Sink &sink) {
  struct Opaque {
  } o;
  (void)velk::write<"{:x}">(sink, o);
}
