// Misuses a debug builder as its argument names; the builder tests check the
// panic on standard error.
#include <string>

#include "core/src/fmt/builders.h"
#include "core/src/fmt/format_args.h"
#include "tests/support/fmt_sink.h"
#include "tests/support/named_case.h"

namespace {

namespace fmt = velk::core::fmt;

// Each scenario breaks one rule of the debug builders inside a lambda, which with_formatter calls
// with a Formatter over a local StringSink. The lambda's result and the sink's text are dropped,
// because the outcome looked for is a panic, not an error value. main passes its arguments and
// SCENARIOS to run_named_case.
template <class F> void with_formatter(F body) {
  velk_test::StringSink sink;
  fmt::Formatter f(fmt::Write::from(sink));
  (void)body(f);
}

void key_after_key() {
  with_formatter(
      [](fmt::Formatter &f) { return f.debug_map().key(1).key(2).finish(); });
}
void value_first() {
  with_formatter(
      [](fmt::Formatter &f) { return f.debug_map().value(1).finish(); });
}
// entry(1, 2) already writes a whole pair, so value(3) comes with no key waiting for it.
void value_twice() {
  with_formatter([](fmt::Formatter &f) {
    return f.debug_map().entry(1, 2).value(3).finish();
  });
}
void finish_partial() {
  with_formatter(
      [](fmt::Formatter &f) { return f.debug_map().key(1).finish(); });
}
void finish_non_exhaustive_partial() {
  with_formatter([](fmt::Formatter &f) {
    return f.debug_map().key(1).finish_non_exhaustive();
  });
}
// Two names go with a single value, so "b" has nothing to pair with.
void fields_length_mismatch() {
  with_formatter([](fmt::Formatter &f) {
    const velk::Str names[] = {"a", "b"};
    const int one = 1;
    const fmt::DebugValue values[] = {fmt::DebugValue::of(one)};
    return f.debug_struct_fields_finish("S", names, values);
  });
}

const velk_test::NamedCase SCENARIOS[] = {
    {"key_after_key", key_after_key},
    {"value_first", value_first},
    {"value_twice", value_twice},
    {"finish_partial", finish_partial},
    {"finish_non_exhaustive_partial", finish_non_exhaustive_partial},
    {"fields_length_mismatch", fields_length_mismatch},
};

} // namespace

int main(int argc, char **argv) {
  return velk_test::run_named_case(argc, argv, SCENARIOS);
}
