// Floating-point formatting and number parsing side by side with the C and
// C++ libraries and the usual peers: shortest output of 10^4 random finite
// doubles (std::to_chars in its general, fixed and scientific forms, {fmt},
// double-conversion's ToShortest), six fraction digits (snprintf,
// std::to_chars, {fmt}), the same into a new owned string beside
// fmt::format, parsing the shortest strings back (strtod,
// std::from_chars, fast_float), and parsing random 64-bit integers
// (std::from_chars, strtoull). The `DigitsOnly` rows time the digit
// algorithms without the formatting engine, and `BM_Engine_VelkStr` the
// engine around a short string. Peers whose package is missing drop out of
// the run.
#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "alloc/src/fmt.h"
#include "core/src/fmt/float.h"
#include "core/src/fmt/format_args.h"
#include "core/src/num/dec2flt/dec2flt.h"
#include "core/src/num/flt2dec/strategy/grisu.h"
#include "core/src/num/from_ascii_radix.h"

#if VELK_BENCH_HAVE_FMT
#include <fmt/format.h>
#endif
#if VELK_BENCH_HAVE_DOUBLE_CONVERSION
#include <double-conversion/double-conversion.h>
#endif
#if VELK_BENCH_HAVE_FAST_FLOAT
#include <fast_float/fast_float.h>
#endif

namespace {

constexpr size_t COUNT = 10'000;

// Collects into a fixed buffer, as a caller rendering into its own memory.
// Borrowed with `Write::from`, it receives one write per part.
struct FixedSink {
  char text[400];
  size_t len = 0;
  velk::core::fmt::Result write_str(velk::Str s) {
    std::memcpy(text + len, s.as_ptr(), s.len());
    len += s.len();
    return velk::Ok();
  }
};

// The same sink declaring that it only collects bytes: passed to
// `velk::write` itself, it receives each rendering in one write.
struct CollectingSink : FixedSink {
  static constexpr bool BATCHED_FILL = true;
};

const std::vector<double> &random_doubles() {
  static const std::vector<double> values = [] {
    std::mt19937_64 rng(1);
    std::vector<double> v;
    while (v.size() < COUNT) {
      double d = std::bit_cast<double>(rng());
      if (std::isfinite(d))
        v.push_back(d);
    }
    return v;
  }();
  return values;
}

// Doubles of everyday size (0.001 to 10^6) for the fixed-precision rows:
// random patterns mostly have hundreds of digits before the point.
const std::vector<double> &everyday_doubles() {
  static const std::vector<double> values = [] {
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<double> exponent(-3, 6);
    std::vector<double> v(COUNT);
    for (double &d : v)
      d = std::pow(10.0, exponent(rng));
    return v;
  }();
  return values;
}

const std::vector<std::string> &shortest_strings() {
  static const std::vector<std::string> values = [] {
    std::vector<std::string> v;
    for (double d : random_doubles()) {
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof(buf), d);
      v.emplace_back(buf, r.ptr);
    }
    return v;
  }();
  return values;
}

const std::vector<std::string> &integer_strings() {
  static const std::vector<std::string> values = [] {
    std::mt19937_64 rng(3);
    std::vector<std::string> v(COUNT);
    for (std::string &s : v)
      s = std::to_string(rng());
    return v;
  }();
  return values;
}

void set_items(benchmark::State &state) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * COUNT));
}

// Shortest.

void BM_Shortest_Velk(benchmark::State &state) {
  for (auto _ : state) {
    for (double d : random_doubles()) {
      FixedSink sink;
      (void)velk::write<"{}">(velk::core::fmt::Write::from(sink), d);
      benchmark::DoNotOptimize(sink.len);
    }
  }
  set_items(state);
}
BENCHMARK(BM_Shortest_Velk);

void BM_Shortest_VelkCollecting(benchmark::State &state) {
  for (auto _ : state) {
    for (double d : random_doubles()) {
      CollectingSink sink;
      (void)velk::write<"{}">(sink, d);
      benchmark::DoNotOptimize(sink.len);
    }
  }
  set_items(state);
}
BENCHMARK(BM_Shortest_VelkCollecting);

void BM_Shortest_VelkExp(benchmark::State &state) {
  for (auto _ : state) {
    for (double d : random_doubles()) {
      FixedSink sink;
      (void)velk::write<"{:e}">(velk::core::fmt::Write::from(sink), d);
      benchmark::DoNotOptimize(sink.len);
    }
  }
  set_items(state);
}
BENCHMARK(BM_Shortest_VelkExp);

// The digit algorithm alone (Grisu with its Dragon fallback), without the
// formatting engine: what the algorithm costs of the rendering above.
void BM_Shortest_VelkDigitsOnly(benchmark::State &state) {
  namespace flt2dec = velk::core::num::flt2dec;
  velk::u8 buf[flt2dec::MAX_SIG_DIGITS];
  for (auto _ : state) {
    for (double d : random_doubles()) {
      flt2dec::SignedDecoded dec = flt2dec::decode(d);
      if (dec.decoded.kind != flt2dec::FullDecodedKind::Finite)
        continue;
      flt2dec::Digits r =
          flt2dec::strategy::grisu::format_shortest(dec.decoded.finite, buf);
      benchmark::DoNotOptimize(r);
    }
  }
  set_items(state);
}
BENCHMARK(BM_Shortest_VelkDigitsOnly);

void BM_Shortest_ToChars(benchmark::State &state) {
  char buf[400];
  for (auto _ : state) {
    for (double d : random_doubles()) {
      auto r = std::to_chars(buf, buf + sizeof(buf), d);
      benchmark::DoNotOptimize(r.ptr);
    }
  }
  set_items(state);
}
BENCHMARK(BM_Shortest_ToChars);

// The text `{}` writes: shortest digits in fixed notation, with every zero
// of the large and small magnitudes written out. (The general form above
// switches to exponent notation where that is shorter.)
void BM_Shortest_ToCharsFixed(benchmark::State &state) {
  char buf[400];
  for (auto _ : state) {
    for (double d : random_doubles()) {
      auto r =
          std::to_chars(buf, buf + sizeof(buf), d, std::chars_format::fixed);
      benchmark::DoNotOptimize(r.ptr);
    }
  }
  set_items(state);
}
BENCHMARK(BM_Shortest_ToCharsFixed);

// The notation of `{:e}`, which writes "e300" where this writes "e+300".
void BM_Shortest_ToCharsScientific(benchmark::State &state) {
  char buf[400];
  for (auto _ : state) {
    for (double d : random_doubles()) {
      auto r = std::to_chars(buf, buf + sizeof(buf), d,
                             std::chars_format::scientific);
      benchmark::DoNotOptimize(r.ptr);
    }
  }
  set_items(state);
}
BENCHMARK(BM_Shortest_ToCharsScientific);

// Everyday magnitudes, where fixed notation is the shortest form anyway.
void BM_ShortestEveryday_VelkCollecting(benchmark::State &state) {
  for (auto _ : state) {
    for (double d : everyday_doubles()) {
      CollectingSink sink;
      (void)velk::write<"{}">(sink, d);
      benchmark::DoNotOptimize(sink.len);
    }
  }
  set_items(state);
}
BENCHMARK(BM_ShortestEveryday_VelkCollecting);

void BM_ShortestEveryday_ToChars(benchmark::State &state) {
  char buf[400];
  for (auto _ : state) {
    for (double d : everyday_doubles()) {
      auto r = std::to_chars(buf, buf + sizeof(buf), d);
      benchmark::DoNotOptimize(r.ptr);
    }
  }
  set_items(state);
}
BENCHMARK(BM_ShortestEveryday_ToChars);

#if VELK_BENCH_HAVE_FMT
void BM_Shortest_Fmt(benchmark::State &state) {
  char buf[400];
  for (auto _ : state) {
    for (double d : random_doubles()) {
      char *end = fmt::format_to(buf, "{}", d);
      benchmark::DoNotOptimize(end);
    }
  }
  set_items(state);
}
BENCHMARK(BM_Shortest_Fmt);
#endif

#if VELK_BENCH_HAVE_DOUBLE_CONVERSION
void BM_Shortest_DoubleConversion(benchmark::State &state) {
  const auto &conv =
      double_conversion::DoubleToStringConverter::EcmaScriptConverter();
  char buf[400];
  for (auto _ : state) {
    for (double d : random_doubles()) {
      double_conversion::StringBuilder b(buf, sizeof(buf));
      conv.ToShortest(d, &b);
      benchmark::DoNotOptimize(b.position());
    }
  }
  set_items(state);
}
BENCHMARK(BM_Shortest_DoubleConversion);
#endif

// Six fraction digits.

void BM_Fixed6_Velk(benchmark::State &state) {
  for (auto _ : state) {
    for (double d : everyday_doubles()) {
      FixedSink sink;
      (void)velk::write<"{:.6}">(velk::core::fmt::Write::from(sink), d);
      benchmark::DoNotOptimize(sink.len);
    }
  }
  set_items(state);
}
BENCHMARK(BM_Fixed6_Velk);

void BM_Fixed6_VelkCollecting(benchmark::State &state) {
  for (auto _ : state) {
    for (double d : everyday_doubles()) {
      CollectingSink sink;
      (void)velk::write<"{:.6}">(sink, d);
      benchmark::DoNotOptimize(sink.len);
    }
  }
  set_items(state);
}
BENCHMARK(BM_Fixed6_VelkCollecting);

// The exact digits alone (Grisu's exact mode with its Dragon fallback), to
// six places after the point.
void BM_Fixed6_VelkDigitsOnly(benchmark::State &state) {
  namespace flt2dec = velk::core::num::flt2dec;
  velk::u8 buf[flt2dec::EXACT_BUF_LEN];
  for (auto _ : state) {
    for (double d : everyday_doubles()) {
      flt2dec::SignedDecoded dec = flt2dec::decode(d);
      flt2dec::Digits r = flt2dec::strategy::grisu::format_exact(
          dec.decoded.finite,
          velk::Slice<velk::u8>(
              buf, flt2dec::estimate_max_buf_len(dec.decoded.finite.exp)),
          -6);
      benchmark::DoNotOptimize(r);
    }
  }
  set_items(state);
}
BENCHMARK(BM_Fixed6_VelkDigitsOnly);

// The formatting engine around any argument: a four-byte string through
// `{}`, as a floor under every row above that goes through a format string.
void BM_Engine_VelkStr(benchmark::State &state) {
  const velk::Str text("1.25");
  for (auto _ : state) {
    for (size_t i = 0; i < COUNT; ++i) {
      CollectingSink sink;
      (void)velk::write<"{}">(sink, text);
      benchmark::DoNotOptimize(sink.len);
    }
  }
  set_items(state);
}
BENCHMARK(BM_Engine_VelkStr);

void BM_Fixed6_Snprintf(benchmark::State &state) {
  char buf[400];
  for (auto _ : state) {
    for (double d : everyday_doubles())
      benchmark::DoNotOptimize(std::snprintf(buf, sizeof(buf), "%.6f", d));
  }
  set_items(state);
}
BENCHMARK(BM_Fixed6_Snprintf);

void BM_Fixed6_ToChars(benchmark::State &state) {
  char buf[400];
  for (auto _ : state) {
    for (double d : everyday_doubles()) {
      auto r =
          std::to_chars(buf, buf + sizeof(buf), d, std::chars_format::fixed, 6);
      benchmark::DoNotOptimize(r.ptr);
    }
  }
  set_items(state);
}
BENCHMARK(BM_Fixed6_ToChars);

#if VELK_BENCH_HAVE_FMT
void BM_Fixed6_Fmt(benchmark::State &state) {
  char buf[400];
  for (auto _ : state) {
    for (double d : everyday_doubles()) {
      char *end = fmt::format_to(buf, "{:.6f}", d);
      benchmark::DoNotOptimize(end);
    }
  }
  set_items(state);
}
BENCHMARK(BM_Fixed6_Fmt);
#endif

// Each value into a new owned string, dropped at once: everyday magnitudes
// shortest, then six fraction digits in a field of 14.
void BM_StringShortestEveryday_Velk(benchmark::State &state) {
  for (auto _ : state) {
    for (double d : everyday_doubles()) {
      velk::String s = velk::format<"{}">(d);
      benchmark::DoNotOptimize(s.as_ptr());
    }
  }
  set_items(state);
}
BENCHMARK(BM_StringShortestEveryday_Velk);

void BM_StringFixed6Padded_Velk(benchmark::State &state) {
  for (auto _ : state) {
    for (double d : everyday_doubles()) {
      velk::String s = velk::format<"{:>14.6}">(d);
      benchmark::DoNotOptimize(s.as_ptr());
    }
  }
  set_items(state);
}
BENCHMARK(BM_StringFixed6Padded_Velk);

#if VELK_BENCH_HAVE_FMT
void BM_StringShortestEveryday_Fmt(benchmark::State &state) {
  for (auto _ : state) {
    for (double d : everyday_doubles()) {
      std::string s = fmt::format("{}", d);
      benchmark::DoNotOptimize(s.data());
    }
  }
  set_items(state);
}
BENCHMARK(BM_StringShortestEveryday_Fmt);

void BM_StringFixed6Padded_Fmt(benchmark::State &state) {
  for (auto _ : state) {
    for (double d : everyday_doubles()) {
      std::string s = fmt::format("{:>14.6f}", d);
      benchmark::DoNotOptimize(s.data());
    }
  }
  set_items(state);
}
BENCHMARK(BM_StringFixed6Padded_Fmt);
#endif

// Parsing the shortest strings.

void BM_ParseF64_Velk(benchmark::State &state) {
  for (auto _ : state) {
    for (const std::string &s : shortest_strings()) {
      auto r = velk::core::num::dec2flt::from_str<double>(
          velk::Str(s.data(), s.size()));
      benchmark::DoNotOptimize(r);
    }
  }
  set_items(state);
}
BENCHMARK(BM_ParseF64_Velk);

void BM_ParseF64_Strtod(benchmark::State &state) {
  for (auto _ : state) {
    for (const std::string &s : shortest_strings())
      benchmark::DoNotOptimize(std::strtod(s.c_str(), nullptr));
  }
  set_items(state);
}
BENCHMARK(BM_ParseF64_Strtod);

void BM_ParseF64_FromChars(benchmark::State &state) {
  for (auto _ : state) {
    for (const std::string &s : shortest_strings()) {
      double d = 0;
      auto r = std::from_chars(s.data(), s.data() + s.size(), d);
      benchmark::DoNotOptimize(r.ptr);
      benchmark::DoNotOptimize(d);
    }
  }
  set_items(state);
}
BENCHMARK(BM_ParseF64_FromChars);

#if VELK_BENCH_HAVE_FAST_FLOAT
void BM_ParseF64_FastFloat(benchmark::State &state) {
  for (auto _ : state) {
    for (const std::string &s : shortest_strings()) {
      double d = 0;
      auto r = fast_float::from_chars(s.data(), s.data() + s.size(), d);
      benchmark::DoNotOptimize(r.ptr);
      benchmark::DoNotOptimize(d);
    }
  }
  set_items(state);
}
BENCHMARK(BM_ParseF64_FastFloat);
#endif

// Parsing random 64-bit integers.

void BM_ParseU64_Velk(benchmark::State &state) {
  for (auto _ : state) {
    for (const std::string &s : integer_strings()) {
      auto r =
          velk::core::num::from_str<uint64_t>(velk::Str(s.data(), s.size()));
      benchmark::DoNotOptimize(r);
    }
  }
  set_items(state);
}
BENCHMARK(BM_ParseU64_Velk);

void BM_ParseU64_FromChars(benchmark::State &state) {
  for (auto _ : state) {
    for (const std::string &s : integer_strings()) {
      uint64_t v = 0;
      auto r = std::from_chars(s.data(), s.data() + s.size(), v);
      benchmark::DoNotOptimize(r.ptr);
      benchmark::DoNotOptimize(v);
    }
  }
  set_items(state);
}
BENCHMARK(BM_ParseU64_FromChars);

void BM_ParseU64_Strtoull(benchmark::State &state) {
  for (auto _ : state) {
    for (const std::string &s : integer_strings())
      benchmark::DoNotOptimize(std::strtoull(s.c_str(), nullptr, 10));
  }
  set_items(state);
}
BENCHMARK(BM_ParseU64_Strtoull);

} // namespace

BENCHMARK_MAIN();
