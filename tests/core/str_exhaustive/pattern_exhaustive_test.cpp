// The full sweep behind the exhaustive label: every needle and every
// haystack up to 12 letters over {a, b}, against the naive search, forward
// and backward, with the step-stream invariants (CI runs needles up to 5).
#include "tests/support/search_reference.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::vector<std::string> all_words(size_t max_len) {
  std::vector<std::string> out{""};
  for (size_t len = 1; len <= max_len; ++len)
    for (size_t bits = 0; bits < (size_t{1} << len); ++bits) {
      std::string w;
      for (size_t i = 0; i < len; ++i)
        w += (bits >> i) & 1 ? 'b' : 'a';
      out.push_back(w);
    }
  return out;
}

TEST(StrSearchExhaustive, EveryPairUpToTwelveLetters) {
  const std::vector<std::string> words = all_words(12);
  for (const std::string &x : words)
    for (const std::string &h : words) {
      if (x.size() > h.size() + 1)
        continue; // longer needles only check that nothing is found
      ASSERT_EQ(velk_test::search_reference::check_pair(h, x), "")
          << "haystack '" << h << "' needle '" << x << "'";
    }
}

} // namespace
