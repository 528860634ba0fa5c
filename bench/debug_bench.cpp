// Debug output of a small record side by side with {fmt}: a struct of four
// integers and a nested list of eight strings, rendered compact ({:?}) and
// pretty ({:#?}) into a reused string, against {fmt} with its ranges
// formatter writing the same compact text into a reused buffer.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <string>

#include "alloc/src/fmt.h"
#include "alloc/src/string.h"
#include "core/src/fmt/builders.h"
#include "core/src/fmt/format_args.h"

#if VELK_BENCH_HAVE_FMT
#include <fmt/format.h>
#include <fmt/ranges.h>
#endif

namespace {

// The names are views of string literals, which live for the whole program, so a Record owns no
// text.
struct Record {
  int64_t a, b, c, d;
  std::array<velk::Str, 8> names;
};

const Record RECORD = {
    12345,
    -42,
    7,
    1000000007,
    {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"}};

} // namespace

// Must stand before the first write of a Record, which would otherwise instantiate the primary
// template. One definition serves both {:?} and {:#?}, since the choice of layout travels in the
// Formatter. The array is passed as a Slice of its 8 entries, so it prints as a nested list.
template <> struct velk::core::fmt::Debug<Record> {
  static Result fmt(const Record &r, Formatter &f) {
    return f.debug_struct("Record")
        .field("a", r.a)
        .field("b", r.b)
        .field("c", r.c)
        .field("d", r.d)
        .field("names", velk::Slice<const velk::Str>(r.names.data(), 8))
        .finish();
  }
};

namespace {

// `out` lives outside the loop and is only cleared, so later iterations can write into storage the
// first one obtained.
void BM_Velk_Compact(benchmark::State &state) {
  velk::alloc::string::String out;
  for (auto _ : state) {
    out.clear();
    (void)velk::write<"{:?}">(velk::alloc::fmt::string_sink(out), RECORD);
    benchmark::DoNotOptimize(out.as_str().as_ptr());
  }
  // Each iteration renders the same text, so the length left by the last one times the iteration
  // count is the total.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(out.len()));
}
BENCHMARK(BM_Velk_Compact);

// The same record yields more bytes here than in compact form because of line breaks and
// indentation, so compare time per iteration as well as bytes per second.
void BM_Velk_Pretty(benchmark::State &state) {
  velk::alloc::string::String out;
  for (auto _ : state) {
    out.clear();
    (void)velk::write<"{:#?}">(velk::alloc::fmt::string_sink(out), RECORD);
    benchmark::DoNotOptimize(out.as_str().as_ptr());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(out.len()));
}
BENCHMARK(BM_Velk_Pretty);

#if VELK_BENCH_HAVE_FMT
// The names are converted to {fmt}'s own view type before the loop, so only formatting is timed.
void BM_Fmt_Compact(benchmark::State &state) {
  std::array<fmt::string_view, 8> names;
  for (size_t i = 0; i < 8; ++i)
    names[i] =
        fmt::string_view(RECORD.names[i].as_ptr(), RECORD.names[i].len());
  fmt::memory_buffer out;
  for (auto _ : state) {
    out.clear();
    // Doubled braces print as single ones, and the struct and field names are spelled out by hand,
    // so this string must follow any change to the Debug definition above.
    fmt::format_to(std::back_inserter(out),
                   "Record {{ a: {}, b: {}, c: {}, d: {}, names: {} }}",
                   RECORD.a, RECORD.b, RECORD.c, RECORD.d, names);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_Fmt_Compact);
#endif

} // namespace

BENCHMARK_MAIN();
