// UTF-8 validation, character counting and lower-casing of 1 MiB of ASCII
// and of mixed text (about 30% of the characters multi-byte), beside a
// naive byte-at-a-time validator, glib and simdjson, with memchr over the
// same buffer as the memory-bandwidth ceiling.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "alloc/src/str.h"
#include "core/src/str/str.h"
#include "core/src/str/validations.h"

#if VELK_BENCH_HAVE_GLIB
#include <glib.h>
#endif
#if VELK_BENCH_HAVE_SIMDJSON
#include <simdjson.h>
#endif

namespace {

// Each benchmark fetches one of two prebuilt texts, chosen by its argument, runs one operation
// over the whole text per iteration and reports bytes per second through set_bytes. Both texts
// have the same size, so the rates of all operations can be compared directly. The glib and
// simdjson cases are compiled and registered under the same macros that guard their headers, so a
// build without them still runs the rest.
constexpr size_t MIB = 1 << 20;

// 1 MiB of printable ASCII, or of text where about 30% of the characters
// take two to four bytes, with a fixed seed.
std::string make_text(bool mixed) {
  std::mt19937 rng(mixed ? 7 : 8);
  std::string s;
  // The body runs with at most MIB - 5 bytes present and adds at most four, so the size ends
  // between MIB - 4 and MIB - 1. The padding below is therefore one to four bytes and its
  // subtraction cannot wrap; no character is cut at the end.
  while (s.size() < MIB - 4) {
    unsigned r = rng() % 100;
    // Of 100 values of r in mixed mode, 70 give one byte, 15 two, 10 three and 5 four, about 1.5
    // bytes per character, or roughly 700,000 characters in the text.
    if (!mixed || r >= 30) {
      s += static_cast<char>(' ' + rng() % 95);
    } else if (r < 15) {
      s += "\xC3\xA9"; // U+00E9
    } else if (r < 25) {
      s += "\xE2\x82\xAC"; // U+20AC
    } else {
      s += "\xF0\x9F\x98\x80"; // U+1F600
    }
  }
  s.append(MIB - s.size(), 'x');
  return s;
}

// Both texts are built on the first call, whichever one is asked for. The benchmarks call this
// before their timed loop, so the construction is not measured, and the returned reference stays
// valid for the whole run.
const std::string &text(bool mixed) {
  static const std::string ascii = make_text(false);
  static const std::string multi = make_text(true);
  return mixed ? multi : ascii;
}

// Validation one byte at a time: the obvious decoder, checking shortest
// form, surrogates and the upper limit after decoding.
bool naive_validate(const uint8_t *p, size_t n) {
  size_t i = 0;
  while (i < n) {
    uint8_t b = p[i];
    size_t len;
    uint32_t c;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2;
      c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
      c = b & 0x07;
    } else {
      // Reached by a continuation byte in lead position (0x80 to 0xBF) and by 0xF8 and above.
      return false;
    }
    // Since i < n, the subtraction cannot wrap; a sequence cut off by the end of the input fails
    // here, before any byte past it is read.
    if (n - i < len)
      return false;
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80)
        return false;
      c = (c << 6) | (p[i + k] & 0x3F);
    }
    // Smallest code point that needs each length, indexed by len. C0 80 decodes to 0, below 0x80,
    // and is rejected as overlong; ED A0 80 gives 0xD800, a surrogate; F4 90 80 80 gives 0x110000,
    // above the limit.
    static const uint32_t MIN[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < MIN[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
}

const uint8_t *bytes(const std::string &s) {
  return reinterpret_cast<const uint8_t *>(s.data());
}

// Call after the timed loop, when iterations() holds the finished count.
void set_bytes(benchmark::State &state, const std::string &s) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(s.size()));
}

void BM_Validate_Velk(benchmark::State &state) {
  const std::string &s = text(state.range(0) != 0);
  for (auto _ : state) {
    auto r = velk::core::str::validations::run_utf8_validation(
        velk::Slice<const velk::u8>(bytes(s), s.size()));
    benchmark::DoNotOptimize(r);
  }
  set_bytes(state, s);
}
void BM_Validate_Naive(benchmark::State &state) {
  const std::string &s = text(state.range(0) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(naive_validate(bytes(s), s.size()));
  set_bytes(state, s);
}
// The byte 0xFF does not occur in UTF-8, so the search finds no match and has to cover the whole
// buffer.
void BM_Memchr_Ceiling(benchmark::State &state) {
  const std::string &s = text(state.range(0) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(std::memchr(s.data(), '\xFF', s.size()));
  set_bytes(state, s);
}
#if VELK_BENCH_HAVE_GLIB
void BM_Validate_Glib(benchmark::State &state) {
  const std::string &s = text(state.range(0) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        g_utf8_validate_len(s.data(), static_cast<gsize>(s.size()), nullptr));
  set_bytes(state, s);
}
#endif
#if VELK_BENCH_HAVE_SIMDJSON
void BM_Validate_Simdjson(benchmark::State &state) {
  const std::string &s = text(state.range(0) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(simdjson::validate_utf8(s.data(), s.size()));
  set_bytes(state, s);
}
#endif

void BM_Count_Velk(benchmark::State &state) {
  const std::string &s = text(state.range(0) != 0);
  velk::Str v(s.data(), s.size());
  for (auto _ : state)
    benchmark::DoNotOptimize(v.chars().count());
  set_bytes(state, s);
}
// Counts the bytes that are not of the form 10xxxxxx. In valid UTF-8 each character has exactly
// one such byte: E2 82 AC adds 1 for its three bytes.
void BM_Count_Naive(benchmark::State &state) {
  const std::string &s = text(state.range(0) != 0);
  for (auto _ : state) {
    size_t n = 0;
    for (char c : s)
      n += (static_cast<uint8_t>(c) & 0xC0) != 0x80;
    benchmark::DoNotOptimize(n);
  }
  set_bytes(state, s);
}
#if VELK_BENCH_HAVE_GLIB
void BM_Count_Glib(benchmark::State &state) {
  const std::string &s = text(state.range(0) != 0);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        g_utf8_strlen(s.data(), static_cast<gssize>(s.size())));
  set_bytes(state, s);
}
#endif

// The output string is created and destroyed within each iteration, so its memory handling is part
// of the time. In the mixed text only the ASCII capitals change, as the multi-byte characters used
// have no other lower-case form.
void BM_Lowercase_Velk(benchmark::State &state) {
  const std::string &s = text(state.range(0) != 0);
  velk::Str v(s.data(), s.size());
  for (auto _ : state) {
    velk::String out = velk::alloc::str::to_lowercase(v);
    benchmark::DoNotOptimize(out.as_ptr());
  }
  set_bytes(state, s);
}
#if VELK_BENCH_HAVE_GLIB
void BM_Lowercase_Glib(benchmark::State &state) {
  const std::string &s = text(state.range(0) != 0);
  for (auto _ : state) {
    // The result is a new allocation owned by the caller; freeing it inside the loop avoids a leak
    // per iteration and matches the library case, which also releases its string there.
    gchar *out = g_utf8_strdown(s.data(), static_cast<gssize>(s.size()));
    benchmark::DoNotOptimize(out);
    g_free(out);
  }
  set_bytes(state, s);
}
#endif

// Argument 0: ASCII, 1: mixed text.
BENCHMARK(BM_Memchr_Ceiling)->Arg(0)->Arg(1);
BENCHMARK(BM_Validate_Velk)->Arg(0)->Arg(1);
BENCHMARK(BM_Validate_Naive)->Arg(0)->Arg(1);
#if VELK_BENCH_HAVE_GLIB
BENCHMARK(BM_Validate_Glib)->Arg(0)->Arg(1);
#endif
#if VELK_BENCH_HAVE_SIMDJSON
BENCHMARK(BM_Validate_Simdjson)->Arg(0)->Arg(1);
#endif
BENCHMARK(BM_Count_Velk)->Arg(0)->Arg(1);
BENCHMARK(BM_Count_Naive)->Arg(0)->Arg(1);
#if VELK_BENCH_HAVE_GLIB
BENCHMARK(BM_Count_Glib)->Arg(0)->Arg(1);
#endif
BENCHMARK(BM_Lowercase_Velk)->Arg(0)->Arg(1);
#if VELK_BENCH_HAVE_GLIB
BENCHMARK(BM_Lowercase_Glib)->Arg(0)->Arg(1);
#endif

} // namespace

BENCHMARK_MAIN();
