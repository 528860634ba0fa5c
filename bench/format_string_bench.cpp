// The formatting engine side by side with {fmt} and snprintf: padded and
// truncated text fields into a buffer and into an owned string, a line of
// plain placeholders into an owned string, and a literal-only format.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "alloc/src/fmt.h"
#include "core/src/fmt/format_args.h"

#if VELK_BENCH_HAVE_FMT
#include <fmt/format.h>
#endif

namespace {

namespace vfmt = velk::core::fmt;
using velk::Str;

// A fixed buffer, reset for every rendering, so only formatting is timed.
// It only collects bytes, so it takes padding in runs.
struct BufSink {
  static constexpr bool BATCHED_FILL = true;
  char bytes[512];
  size_t len = 0;
  vfmt::Result write_str(Str s) {
    std::memcpy(bytes + len, s.as_ptr(), s.len());
    len += s.len();
    return velk::Ok();
  }
};

// The same buffer without the declaration: one write_char per fill
// character, as for a sink that observes its calls.
struct PerCharBufSink {
  char bytes[512];
  size_t len = 0;
  vfmt::Result write_str(Str s) {
    std::memcpy(bytes + len, s.as_ptr(), s.len());
    len += s.len();
    return velk::Ok();
  }
};

const char NAME[] = "formatter";
const char KIND[] = "engine";
const char UNICODE[] = "gr\xC3\xBC\xC3\x9F"
                       "e aus K\xC3\xB6ln und M\xC3\xBCnchen";

void BM_PaddedFields_Velk(benchmark::State &state) {
  BufSink sink;
  for (auto _ : state) {
    sink.len = 0;
    (void)velk::write<"{:>24}|{:<10}|{}">(sink, Str(NAME), Str(KIND),
                                          Str(NAME));
    benchmark::DoNotOptimize(sink.bytes);
  }
}
BENCHMARK(BM_PaddedFields_Velk);

void BM_PaddedFields_VelkPerChar(benchmark::State &state) {
  PerCharBufSink sink;
  for (auto _ : state) {
    sink.len = 0;
    (void)velk::write<"{:>24}|{:<10}|{}">(sink, Str(NAME), Str(KIND),
                                          Str(NAME));
    benchmark::DoNotOptimize(sink.bytes);
  }
}
BENCHMARK(BM_PaddedFields_VelkPerChar);

void BM_PaddedFields_Snprintf(benchmark::State &state) {
  char buf[512];
  for (auto _ : state) {
    int n = std::snprintf(buf, sizeof buf, "%24s|%-10s|%s", NAME, KIND, NAME);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_PaddedFields_Snprintf);

#if VELK_BENCH_HAVE_FMT
void BM_PaddedFields_Fmt(benchmark::State &state) {
  char buf[512];
  for (auto _ : state) {
    auto r =
        fmt::format_to_n(buf, sizeof buf, "{:>24}|{:<10}|{}", NAME, KIND, NAME);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_PaddedFields_Fmt);
#endif

// The same fields into a new owned string, dropped at once.
void BM_PaddedFieldsString_Velk(benchmark::State &state) {
  for (auto _ : state) {
    velk::String s =
        velk::format<"{:>24}|{:<10}|{}">(Str(NAME), Str(KIND), Str(NAME));
    benchmark::DoNotOptimize(s.as_ptr());
  }
}
BENCHMARK(BM_PaddedFieldsString_Velk);

#if VELK_BENCH_HAVE_FMT
void BM_PaddedFieldsString_Fmt(benchmark::State &state) {
  for (auto _ : state) {
    std::string s = fmt::format("{:>24}|{:<10}|{}", NAME, KIND, NAME);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_PaddedFieldsString_Fmt);
#endif

// Precision and width counted in characters over multi-byte text.
void BM_UnicodeTruncate_Velk(benchmark::State &state) {
  BufSink sink;
  for (auto _ : state) {
    sink.len = 0;
    (void)velk::write<"[{:^30.16}]">(sink, Str(UNICODE));
    benchmark::DoNotOptimize(sink.bytes);
  }
}
BENCHMARK(BM_UnicodeTruncate_Velk);

#if VELK_BENCH_HAVE_FMT
void BM_UnicodeTruncate_Fmt(benchmark::State &state) {
  char buf[512];
  for (auto _ : state) {
    auto r = fmt::format_to_n(buf, sizeof buf, "[{:^30.16}]", UNICODE);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_UnicodeTruncate_Fmt);
#endif

void BM_PlainLine_Velk(benchmark::State &state) {
  for (auto _ : state) {
    velk::String s =
        velk::format<"{} {}: {} ({})">(Str(KIND), Str(NAME), Str(KIND), true);
    benchmark::DoNotOptimize(s.as_ptr());
  }
}
BENCHMARK(BM_PlainLine_Velk);

void BM_PlainLine_Snprintf(benchmark::State &state) {
  for (auto _ : state) {
    char buf[128];
    int n = std::snprintf(buf, sizeof buf, "%s %s: %s (%s)", KIND, NAME, KIND,
                          "true");
    std::string s(buf, static_cast<size_t>(n));
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_PlainLine_Snprintf);

#if VELK_BENCH_HAVE_FMT
void BM_PlainLine_Fmt(benchmark::State &state) {
  for (auto _ : state) {
    std::string s = fmt::format("{} {}: {} ({})", KIND, NAME, KIND, true);
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_PlainLine_Fmt);
#endif

void BM_LiteralOnly_Velk(benchmark::State &state) {
  for (auto _ : state) {
    velk::String s = velk::format<"a literal line without placeholders">();
    benchmark::DoNotOptimize(s.as_ptr());
  }
}
BENCHMARK(BM_LiteralOnly_Velk);

#if VELK_BENCH_HAVE_FMT
void BM_LiteralOnly_Fmt(benchmark::State &state) {
  for (auto _ : state) {
    std::string s = fmt::format("a literal line without placeholders");
    benchmark::DoNotOptimize(s.data());
  }
}
BENCHMARK(BM_LiteralOnly_Fmt);
#endif

} // namespace

BENCHMARK_MAIN();
