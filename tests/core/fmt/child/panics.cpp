// Raises the panic named by its argument; the formatting tests check the
// message on standard error.
#include <cstdint>

#include "core/src/fmt/format_args.h"
#include "core/src/macros/panic.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "tests/support/named_case.h"

namespace {

// Each scenario gives one bad input to a checked operation, or raises VELK_PANIC directly, and
// main hands the table to run_named_case. Code has a Debug specialisation and Opaque has none, so
// the unwrap scenarios cover an error value that can be printed and one that cannot.
struct Code {
  int value;
};
struct Opaque {
  int value;
};

} // namespace

template <> struct velk::core::fmt::Debug<Code> {
  static core::fmt::Result fmt(const Code &c, core::fmt::Formatter &f) {
    return velk::write<"Code({})">(f, c.value);
  }
};

namespace {

// Keeps the compiler from seeing the values, so the checks run.
volatile size_t five = 5;
// 70000 is above 65535, the largest count that fits in 16 bits; count_negative uses it negated.
volatile int64_t count = 70000;

int data[3] = {1, 2, 3};

void slice_index() { (void)velk::Slice<int>(data)[five]; }
void range_start() { (void)velk::Slice<int>(data).subslice(4, five); }
// Start 1 lies within the three elements, so only the end of 5 is out of bounds.
void range_end() { (void)velk::Slice<int>(data).subslice(1, five); }
void range_order() { (void)velk::Slice<int>(data).subslice(2, 1); }
void unwrap_debug() {
  velk::Result<int, Code> r = velk::Err(Code{7});
  (void)r.unwrap();
}
void expect_debug() {
  velk::Result<int, Code> r = velk::Err(Code{-3});
  (void)r.expect("reading the configuration");
}
void unwrap_opaque() {
  velk::Result<int, Opaque> r = velk::Err(Opaque{1});
  (void)r.unwrap();
}
void count_too_large() {
  int64_t c = count;
  (void)velk::core::fmt::format_args<"{:1$}">(1, c);
}
// With .* the precision comes before the value, so c is the first argument here and the second in
// count_too_large.
void count_negative() {
  int64_t c = -count;
  (void)velk::core::fmt::format_args<"{:.*}">(c, 1);
}
void formatted() { VELK_PANIC("bad {} {:?} {:>4}", 1, true, velk::Char(U'x')); }
// "end" is padded with 1497 spaces, so with the bar the message has 1501 characters.
void long_message() { VELK_PANIC("{:>1500}|", "end"); }

const velk_test::NamedCase SCENARIOS[] = {
    {"slice_index", slice_index},       {"range_start", range_start},
    {"range_end", range_end},           {"range_order", range_order},
    {"unwrap_debug", unwrap_debug},     {"expect_debug", expect_debug},
    {"unwrap_opaque", unwrap_opaque},   {"count_too_large", count_too_large},
    {"count_negative", count_negative}, {"formatted", formatted},
    {"long_message", long_message},
};

} // namespace

int main(int argc, char **argv) {
  return velk_test::run_named_case(argc, argv, SCENARIOS);
}
