// Integer formatting side by side with std::to_chars, {fmt}, Abseil and
// snprintf: decimal rendering of random 64-bit, small and 128-bit values, a
// single value into a new string, and a whole formatted line into an owned
// string.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "alloc/src/fmt.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/num.h"

#if VELK_BENCH_HAVE_FMT
#include <fmt/format.h>
#endif
#if VELK_BENCH_HAVE_ABSL
#include <absl/strings/str_cat.h>
#endif

namespace {

namespace vfmt = velk::core::fmt;
using U128 = unsigned __int128;

constexpr size_t COUNT = 1024;

// Fixed seeds, so every run renders the same values.
const std::vector<uint64_t> &random_u64() {
  static const std::vector<uint64_t> values = [] {
    std::mt19937_64 rng(1);
    std::vector<uint64_t> v(COUNT);
    for (uint64_t &x : v)
      x = rng();
    return v;
  }();
  return values;
}

const std::vector<uint64_t> &small_u64() {
  static const std::vector<uint64_t> values = [] {
    std::mt19937_64 rng(2);
    std::vector<uint64_t> v(COUNT);
    for (uint64_t &x : v)
      x = rng() % 1000;
    return v;
  }();
  return values;
}

const std::vector<U128> &random_u128() {
  static const std::vector<U128> values = [] {
    std::mt19937_64 rng(3);
    std::vector<U128> v(COUNT);
    for (U128 &x : v)
      x = (static_cast<U128>(rng()) << 64) | rng();
    return v;
  }();
  return values;
}

// Renders every value of the set once per iteration into a local buffer.
template <class T, class Render>
void run(benchmark::State &state, const std::vector<T> &values, Render render) {
  char buf[64];
  for (auto _ : state) {
    for (T v : values) {
      size_t n = render(v, buf);
      benchmark::DoNotOptimize(buf);
      benchmark::DoNotOptimize(n);
    }
  }
  state.SetItemsProcessed(
      static_cast<int64_t>(state.iterations() * values.size()));
}

// A sink writing into a fixed buffer, for rendering through the formatter.
struct BufSink {
  char *p;
  vfmt::Result write_str(velk::Str s) {
    std::memcpy(p, s.as_ptr(), s.len());
    p += s.len();
    return velk::Ok();
  }
};

// format_into and fmt::format_int render into their own buffer; the text is
// used where it lies, as a caller would, instead of being copied to `out`.
size_t velk_format_into(uint64_t v, char *) {
  vfmt::num::NumBuffer buf;
  velk::Str s = vfmt::num::format_into(v, buf);
  benchmark::DoNotOptimize(buf);
  return s.len();
}
size_t velk_format_into_128(U128 v, char *) {
  vfmt::num::NumBuffer buf;
  velk::Str s = vfmt::num::format_into(v, buf);
  benchmark::DoNotOptimize(buf);
  return s.len();
}
template <class T> size_t velk_display(T v, char *out) {
  BufSink sink{out};
  vfmt::Formatter f(vfmt::Write::from(sink));
  (void)vfmt::Display<T>::fmt(v, f);
  return static_cast<size_t>(sink.p - out);
}
size_t std_to_chars(uint64_t v, char *out) {
  return static_cast<size_t>(std::to_chars(out, out + 64, v).ptr - out);
}
// std::to_chars has no 128-bit overload in strict C++20 mode: the high part
// and a zero-padded low part of 19 digits, split by division.
size_t std_to_chars_128(U128 v, char *out) {
  constexpr uint64_t TEN_19 = 10'000'000'000'000'000'000ull;
  if (v <= UINT64_MAX)
    return std_to_chars(static_cast<uint64_t>(v), out);
  char *p = out;
  U128 high = v / TEN_19;
  uint64_t low = static_cast<uint64_t>(v % TEN_19);
  if (high <= UINT64_MAX) {
    p = std::to_chars(p, out + 64, static_cast<uint64_t>(high)).ptr;
  } else {
    p = std::to_chars(p, out + 64, static_cast<uint64_t>(high / TEN_19)).ptr;
    char mid[24];
    char *e =
        std::to_chars(mid, mid + 24, static_cast<uint64_t>(high % TEN_19)).ptr;
    size_t n = static_cast<size_t>(e - mid);
    std::memset(p, '0', 19 - n);
    std::memcpy(p + 19 - n, mid, n);
    p += 19;
  }
  char tail[24];
  char *e = std::to_chars(tail, tail + 24, low).ptr;
  size_t n = static_cast<size_t>(e - tail);
  std::memset(p, '0', 19 - n);
  std::memcpy(p + 19 - n, tail, n);
  return static_cast<size_t>(p + 19 - out);
}
size_t c_snprintf(uint64_t v, char *out) {
  return static_cast<size_t>(std::snprintf(out, 64, "%" PRIu64, v));
}
#if VELK_BENCH_HAVE_FMT
size_t fmt_format_int(uint64_t v, char *) {
  fmt::format_int f(v);
  benchmark::DoNotOptimize(f);
  return f.size();
}
template <class T> size_t fmt_format_to(T v, char *out) {
  return static_cast<size_t>(fmt::format_to(out, "{}", v) - out);
}
#endif

#define DECIMAL_BENCH(name, set, fn)                                           \
  void name(benchmark::State &state) { run(state, set(), fn); }                \
  BENCHMARK(name)

DECIMAL_BENCH(Dec64_velk_format_into, random_u64, velk_format_into);
DECIMAL_BENCH(Dec64_velk_display, random_u64, velk_display<uint64_t>);
DECIMAL_BENCH(Dec64_std_to_chars, random_u64, std_to_chars);
#if VELK_BENCH_HAVE_FMT
DECIMAL_BENCH(Dec64_fmt_format_int, random_u64, fmt_format_int);
DECIMAL_BENCH(Dec64_fmt_format_to, random_u64, fmt_format_to<uint64_t>);
#endif
DECIMAL_BENCH(Dec64_snprintf, random_u64, c_snprintf);

DECIMAL_BENCH(Small_velk_format_into, small_u64, velk_format_into);
DECIMAL_BENCH(Small_velk_display, small_u64, velk_display<uint64_t>);
DECIMAL_BENCH(Small_std_to_chars, small_u64, std_to_chars);
#if VELK_BENCH_HAVE_FMT
DECIMAL_BENCH(Small_fmt_format_int, small_u64, fmt_format_int);
DECIMAL_BENCH(Small_fmt_format_to, small_u64, fmt_format_to<uint64_t>);
#endif
DECIMAL_BENCH(Small_snprintf, small_u64, c_snprintf);

DECIMAL_BENCH(Dec128_velk_format_into, random_u128, velk_format_into_128);
DECIMAL_BENCH(Dec128_velk_display, random_u128, velk_display<U128>);
DECIMAL_BENCH(Dec128_std_to_chars_split, random_u128, std_to_chars_128);
#if VELK_BENCH_HAVE_FMT
DECIMAL_BENCH(Dec128_fmt_format_to, random_u128, fmt_format_to<U128>);
#endif

// One value into a new string that is dropped at once: the whole life of a
// short owned text.
template <class Render>
void run_to_string(benchmark::State &state, const std::vector<uint64_t> &values,
                   Render render) {
  for (auto _ : state) {
    for (uint64_t v : values)
      render(v);
  }
  state.SetItemsProcessed(
      static_cast<int64_t>(state.iterations() * values.size()));
}

void velk_format_string(uint64_t v) {
  velk::String s = velk::format<"{}">(v);
  benchmark::DoNotOptimize(s.as_str().as_ptr());
}
void std_to_string(uint64_t v) {
  std::string s = std::to_string(v);
  benchmark::DoNotOptimize(s.data());
}
#if VELK_BENCH_HAVE_FMT
void fmt_format_string(uint64_t v) {
  std::string s = fmt::format("{}", v);
  benchmark::DoNotOptimize(s.data());
}
#endif
#if VELK_BENCH_HAVE_ABSL
void absl_str_cat(uint64_t v) {
  std::string s = absl::StrCat(v);
  benchmark::DoNotOptimize(s.data());
}
#endif

#define TO_STRING_BENCH(name, set, fn)                                         \
  void name(benchmark::State &state) { run_to_string(state, set(), fn); }      \
  BENCHMARK(name)

TO_STRING_BENCH(ToString64_velk_format, random_u64, velk_format_string);
TO_STRING_BENCH(ToString64_std_to_string, random_u64, std_to_string);
#if VELK_BENCH_HAVE_FMT
TO_STRING_BENCH(ToString64_fmt_format, random_u64, fmt_format_string);
#endif
#if VELK_BENCH_HAVE_ABSL
TO_STRING_BENCH(ToString64_absl_StrCat, random_u64, absl_str_cat);
#endif

TO_STRING_BENCH(ToStringSmall_velk_format, small_u64, velk_format_string);
TO_STRING_BENCH(ToStringSmall_std_to_string, small_u64, std_to_string);
#if VELK_BENCH_HAVE_FMT
TO_STRING_BENCH(ToStringSmall_fmt_format, small_u64, fmt_format_string);
#endif
#if VELK_BENCH_HAVE_ABSL
TO_STRING_BENCH(ToStringSmall_absl_StrCat, small_u64, absl_str_cat);
#endif

// The whole line "{} {:>8} {:#x}\n" of three integers into an owned string.
struct LineArgs {
  int64_t a;
  uint32_t b;
  uint64_t c;
};

const std::vector<LineArgs> &line_args() {
  static const std::vector<LineArgs> values = [] {
    std::mt19937_64 rng(4);
    std::vector<LineArgs> v(COUNT);
    for (LineArgs &x : v)
      x = {static_cast<int64_t>(rng()) >> (rng() % 64),
           static_cast<uint32_t>(rng() % 100000), rng() >> (rng() % 64)};
    return v;
  }();
  return values;
}

template <class Render> void run_line(benchmark::State &state, Render render) {
  const std::vector<LineArgs> &values = line_args();
  for (auto _ : state) {
    for (const LineArgs &v : values)
      render(v);
  }
  state.SetItemsProcessed(
      static_cast<int64_t>(state.iterations() * values.size()));
}

void Line_velk_format(benchmark::State &state) {
  run_line(state, [](const LineArgs &v) {
    velk::String s = velk::format<"{} {:>8} {:#x}\n">(v.a, v.b, v.c);
    benchmark::DoNotOptimize(s.as_str().as_ptr());
  });
}
BENCHMARK(Line_velk_format);

// Not a peer comparison: the same line appended to one reused string, which
// leaves out the allocations of a fresh string and shows the cost of the
// formatting itself.
void Line_velk_write_reused(benchmark::State &state) {
  velk::String s = velk::String::with_capacity(128);
  velk::core::fmt::Write sink = velk::alloc::fmt::string_sink(s);
  run_line(state, [&](const LineArgs &v) {
    s.clear();
    (void)velk::write<"{} {:>8} {:#x}\n">(sink, v.a, v.b, v.c);
    benchmark::DoNotOptimize(s.as_str().as_ptr());
  });
}
BENCHMARK(Line_velk_write_reused);

#if VELK_BENCH_HAVE_FMT
void Line_fmt_format(benchmark::State &state) {
  run_line(state, [](const LineArgs &v) {
    std::string s = fmt::format("{} {:>8} {:#x}\n", v.a, v.b, v.c);
    benchmark::DoNotOptimize(s.data());
  });
}
BENCHMARK(Line_fmt_format);
#endif

void Line_snprintf(benchmark::State &state) {
  run_line(state, [](const LineArgs &v) {
    char buf[96];
    int n =
        std::snprintf(buf, sizeof(buf),
                      "%" PRId64 " %8" PRIu32 " %#" PRIx64 "\n", v.a, v.b, v.c);
    std::string s(buf, static_cast<size_t>(n));
    benchmark::DoNotOptimize(s.data());
  });
}
BENCHMARK(Line_snprintf);

} // namespace

BENCHMARK_MAIN();
