// Every one of the 2^32 f32 bit patterns: the shortest rendering equals
// std::to_chars' (up to the documented tie rule) and reads back as the same
// bits through this library's parser. Labelled `exhaustive`: `make
// exhaustive` runs it; CI runs the stride in tests/core/fmt_float.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/src/fmt/float.h"
#include "core/src/fmt/format_args.h"
#include "core/src/num/dec2flt/dec2flt.h"
#include "tests/support/float_oracle.h"

namespace {

namespace oracle = velk_test::float_oracle;

// Collects into a fixed buffer; the renderings are short.
struct FixedSink {
  // There is no terminating null, so readers must go by len.
  char text[64];
  size_t len = 0;
  velk::core::fmt::Result write_str(velk::Str s) {
    // The check comes before the copy, so a write that does not fit fails as a whole and leaves
    // the text and length as they were.
    if (len + s.len() > sizeof(text))
      return velk::Err(velk::core::fmt::Error{});
    std::memcpy(text + len, s.as_ptr(), s.len());
    len += s.len();
    return velk::Ok();
  }
};

// The to_chars rendering in our spelling, without allocating.
size_t reference(float v, char *out) {
  char buf[64];
  // to_chars writes an exponent sign and at least two exponent digits. The steps below drop a plus
  // sign and leading zeros, so "1e-05" becomes "1e-5" and "1.5e+10" becomes "1.5e10".
  std::to_chars_result r =
      std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::scientific);
  size_t n = 0;
  const char *p = buf;
  while (p < r.ptr && *p != 'e')
    out[n++] = *p++;
  if (p == r.ptr)
    return n; // "inf", "-inf": no exponent
  out[n++] = 'e';
  ++p;
  bool negative = *p == '-';
  ++p; // sign
  // Stopping one character before the end keeps the last digit, so an exponent of "00" becomes "0"
  // instead of vanishing.
  while (p + 1 < r.ptr && *p == '0')
    ++p;
  if (negative)
    out[n++] = '-';
  while (p < r.ptr)
    out[n++] = *p++;
  return n;
}

struct Failure {
  uint32_t bits;
  std::string detail;
};

TEST(Exhaustive32, ShortestMatchesToCharsAndReadsBack) {
  unsigned threads = 5;
  if (const char *t = std::getenv("VELK_EXHAUSTIVE_THREADS"))
    threads = static_cast<unsigned>(std::atoi(t));
  // atoi gives 0 for text that is not a number, and with no worker the test would pass without
  // checking anything.
  if (threads == 0)
    threads = 1;
  std::atomic<uint64_t> next{0};
  std::atomic<uint64_t> ties{0}, checked{0};
  std::mutex failures_lock;
  std::vector<Failure> failures;
  // The chunk size divides 2^32 evenly, so the last chunk ends exactly at the last pattern.
  constexpr uint64_t CHUNK = 1 << 16;
  auto work = [&] {
    for (;;) {
      // Taking a chunk and advancing the cursor is one atomic step, so no two workers get the same
      // patterns. Each worker moves the cursor past the end once before it stops, which 64 bits
      // leave room for.
      uint64_t start = next.fetch_add(CHUNK);
      if (start >= (uint64_t{1} << 32))
        return;
      // Counting locally and adding once per chunk keeps the shared atomics out of the inner loop.
      uint64_t local_ties = 0, local_checked = 0;
      for (uint64_t b = start; b < start + CHUNK; ++b) {
        uint32_t bits = static_cast<uint32_t>(b);
        float v = std::bit_cast<float>(bits);
        if (std::isnan(v))
          continue;
        ++local_checked;
        FixedSink sink;
        (void)velk::write<"{:e}">(velk::core::fmt::Write::from(sink), v);
        char ref[64];
        size_t rn = reference(v, ref);
        bool same = rn == sink.len && std::memcmp(ref, sink.text, rn) == 0;
        std::string detail;
        if (!same) {
          std::string ours(sink.text, sink.len), theirs(ref, rn);
          if (oracle::upper_of_tie(v, ours, theirs))
            ++local_ties;
          else
            detail = "ours " + ours + ", to_chars " + theirs;
        }
        velk::Result<float, velk::core::num::dec2flt::ParseFloatError> back =
            velk::core::num::dec2flt::from_str<float>(
                velk::Str(sink.text, sink.len));
        // The error test must come first, because unwrapping an error panics. Comparing bits also
        // tells the two zeros apart.
        if (back.is_err() || std::bit_cast<uint32_t>(back.unwrap()) != bits)
          detail += " does not read back";
        if (!detail.empty()) {
          std::lock_guard<std::mutex> g(failures_lock);
          // The cap keeps a fault that hits most patterns from storing billions of strings.
          if (failures.size() < 20)
            failures.push_back({bits, detail});
        }
      }
      ties += local_ties;
      checked += local_checked;
    }
  };
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i)
    pool.emplace_back(work);
  // Joining first is what lets the main thread read the failures without taking the lock.
  for (std::thread &t : pool)
    t.join();
  for (const Failure &f : failures)
    ADD_FAILURE() << std::hex << f.bits << ": " << f.detail;
  std::printf("checked %llu patterns (every non-NaN f32), %llu exact ties "
              "broken upwards\n",
              static_cast<unsigned long long>(checked.load()),
              static_cast<unsigned long long>(ties.load()));
  EXPECT_TRUE(failures.empty());
}

} // namespace
