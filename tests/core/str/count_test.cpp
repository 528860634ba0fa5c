// Character counting: the word-at-a-time counter against a plain loop over
// every start alignment, across the chunk boundaries.
#include "core/src/str/count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using velk::Str;
namespace count = velk::core::str::count;

// Both library counters are compared with a loop that counts each byte that is not a UTF-8
// continuation byte: 0xBF masks to 0x80 and is skipped, 0xC3 masks to 0xC0 and counts. The buffers
// need not hold valid UTF-8, since only the top two bits of a byte matter. One test mixes byte
// kinds over many starts and lengths, the other fills a buffer with a single value.
size_t reference_count(const uint8_t *p, size_t n) {
  size_t chars = 0;
  for (size_t i = 0; i < n; ++i)
    if ((p[i] & 0xC0) != 0x80)
      ++chars;
  return chars;
}

Str view(const std::vector<uint8_t> &buf, size_t start, size_t len) {
  return Str(reinterpret_cast<const char *>(buf.data() + start), len);
}

TEST(CharCount, MatchesAPlainLoopAtEveryAlignment) {
  const uint32_t seed = 20240611;
  std::mt19937 rng(seed);
  // Bytes drawn so that continuation bytes are common.
  const uint8_t alphabet[] = {'a', 0x80, 0xBF, 0xC3, 0xE2, 0xF0, 0x7F, 0x9F};
  // The 16 spare bytes keep the longest view inside: start 15 plus 4096 is 4111.
  std::vector<uint8_t> buf(4096 + 16);
  for (uint8_t &b : buf)
    b = alphabet[rng() % sizeof alphabet];
  // 1543 and 1544 leave 7 and 8 bytes after 1536, just short of a word and exactly one.
  const size_t lengths[] = {0,    1,    7,    8,    9,    15,  16,  31,
                            32,   33,   63,   64,   65,   100, 255, 1535,
                            1536, 1537, 1543, 1544, 3072, 4096};
  for (size_t start = 0; start < 16; ++start) {
    for (size_t len : lengths) {
      SCOPED_TRACE(testing::Message()
                   << "seed " << seed << " start " << start << " len " << len);
      size_t expected = reference_count(buf.data() + start, len);
      EXPECT_EQ(count::do_count_chars(view(buf, start, len)), expected);
      EXPECT_EQ(count::char_count_general_case(view(buf, start, len)),
                expected);
    }
  }
}

TEST(CharCount, AllContinuationAndAllAscii) {
  // The extremes put 0 and 8 into every byte lane of every word.
  for (uint8_t fill : {uint8_t{0x80}, uint8_t{'x'}, uint8_t{0xFF}}) {
    std::vector<uint8_t> buf(3000, fill);
    size_t expected = reference_count(buf.data(), buf.size());
    EXPECT_EQ(count::do_count_chars(view(buf, 0, buf.size())), expected);
    EXPECT_EQ(count::do_count_chars(view(buf, 3, buf.size() - 3)),
              reference_count(buf.data() + 3, buf.size() - 3));
  }
}

} // namespace
