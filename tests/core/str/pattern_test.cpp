// String searching: the Two-Way searcher, the character searcher and the
// byte searches against slow references, the step streams' invariants, the
// edge cases of empty and long needles, multi-byte characters at every
// alignment, and the linear bound on adversarial input.
#include "core/src/slice/memchr.h"
#include "core/src/str/pattern.h"
#include "core/src/str/search.h"
#include "tests/support/search_reference.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using velk::Char;
using velk::Str;
using velk::usize;
using velk::core::str::pattern::CharSearcher;
using velk::core::str::pattern::SearchStep;
using velk::core::str::pattern::StepKind;
using velk::core::str::pattern::StrSearcher;
using velk_test::search_reference::as_str;
using velk_test::search_reference::check_pair;

std::string text(Str s) { return std::string(s.as_ptr(), s.len()); }

std::vector<std::string> split_all(Str h, Str x) {
  std::vector<std::string> out;
  for (Str part : velk::split(h, x))
    out.push_back(text(part));
  return out;
}

std::vector<std::string> rsplit_all(Str h, Str x) {
  std::vector<std::string> out;
  for (Str part : velk::rsplit(h, x))
    out.push_back(text(part));
  return out;
}

TEST(StrSearch, EdgeCases) {
  // Matches do not overlap.
  EXPECT_EQ(*velk::find("aaaa", Str("aaa")), 0u);
  EXPECT_EQ(split_all("aaaa", "aa"), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(rsplit_all("aaaa", "aa"), (std::vector<std::string>{"", "", ""}));
  // Equal to the haystack, and one byte longer.
  EXPECT_EQ(*velk::find("needle", Str("needle")), 0u);
  EXPECT_FALSE(velk::find("needle", Str("needles")).is_some());
  EXPECT_FALSE(velk::contains("needle", Str("needles")));
  EXPECT_TRUE(velk::contains("needle", Str("needle")));
  // Empty needle and empty haystack.
  EXPECT_TRUE(velk::contains("", Str("")));
  EXPECT_TRUE(velk::contains("abc", Str("")));
  EXPECT_FALSE(velk::contains("", Str("a")));
  EXPECT_EQ(*velk::find("abc", Str("")), 0u);
  EXPECT_EQ(*velk::rfind("abc", Str("")), 3u);
  EXPECT_EQ(split_all("", ","), (std::vector<std::string>{""}));
  // The empty needle: the empty string, each character, an empty string.
  EXPECT_EQ(split_all("a\u00e9\u20ac", ""),
            (std::vector<std::string>{"", "a", "\u00e9", "\u20ac", ""}));
  EXPECT_EQ(rsplit_all("a\u00e9", ""),
            (std::vector<std::string>{"", "\u00e9", "a", ""}));
}

TEST(StrSearch, EmptyNeedleSteps) {
  StrSearcher s("a\u00e9", "");
  const SearchStep want[] = {
      {StepKind::Match, 0, 0}, {StepKind::Reject, 0, 1},
      {StepKind::Match, 1, 1}, {StepKind::Reject, 1, 3},
      {StepKind::Match, 3, 3}, {StepKind::Done, 0, 0},
      {StepKind::Done, 0, 0},
  };
  for (const SearchStep &w : want)
    EXPECT_EQ(s.next(), w);
  StrSearcher b("a\u00e9", "");
  const SearchStep want_back[] = {
      {StepKind::Match, 3, 3}, {StepKind::Reject, 1, 3},
      {StepKind::Match, 1, 1}, {StepKind::Reject, 0, 1},
      {StepKind::Match, 0, 0}, {StepKind::Done, 0, 0},
  };
  for (const SearchStep &w : want_back)
    EXPECT_EQ(b.next_back(), w);
}

// The critical factorisation: the maximal suffixes by hand, and which
// needles take the short- and the long-period variant.
TEST(StrSearch, MaximalSuffixAndPeriod) {
  struct Case {
    const char *needle;
    usize natural_pos, natural_period, reversed_pos, reversed_period;
  };
  const Case cases[] = {
      // "ab": the suffix "b" is largest in byte order, "ab" in reverse.
      {"ab", 1, 1, 0, 2},
      {"aaa", 0, 1, 0, 1},
      {"abab", 1, 2, 0, 2},
      {"banana", 2, 2, 1, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.needle);
    auto n = StrSearcher::maximal_suffix(Str(c.needle), false);
    auto r = StrSearcher::maximal_suffix(Str(c.needle), true);
    EXPECT_EQ(n.pos, c.natural_pos);
    EXPECT_EQ(n.period, c.natural_period);
    EXPECT_EQ(r.pos, c.reversed_pos);
    EXPECT_EQ(r.period, c.reversed_period);
  }
  struct Variant {
    const char *needle;
    bool long_period;
  };
  const Variant variants[] = {
      {"aaaa", false}, {"abab", false}, {"abcabc", false},
      {"abc", true},   {"aab", true},   {"needle", true},
  };
  for (const Variant &v : variants)
    EXPECT_EQ(StrSearcher("", Str(v.needle)).long_period(), v.long_period)
        << v.needle;
}

// Every haystack up to 12 letters over {a, b} against every needle up to 5
// letters (the longer needles run behind the exhaustive label).
TEST(StrSearch, TwoLetterAlphabetAgainstNaive) {
  auto all_words = [](usize max_len) {
    std::vector<std::string> out{""};
    for (usize len = 1; len <= max_len; ++len)
      for (usize bits = 0; bits < (usize{1} << len); ++bits) {
        std::string w;
        for (usize i = 0; i < len; ++i)
          w += (bits >> i) & 1 ? 'b' : 'a';
        out.push_back(w);
      }
    return out;
  };
  const usize hay_len =
      VELK_TEST_UNDER_EMULATOR || VELK_TEST_UNDER_SANITIZER ? 10 : 12;
  const std::vector<std::string> hays = all_words(hay_len);
  const std::vector<std::string> needles = all_words(5);
  for (const std::string &x : needles)
    for (const std::string &h : hays) {
      std::string fault = check_pair(h, x);
      ASSERT_EQ(fault, "") << "haystack '" << h << "' needle '" << x << "'";
    }
}

// Longer haystacks, where match search runs its vector filter: random text
// over two or three letters with needles cut from it or made up, and texts
// where the filter's candidates keep failing until it gives up on them.
TEST(StrSearch, LongHaystacksAgainstNaive) {
  std::mt19937 rng(33);
  for (int round = 0; round < 400; ++round) {
    const usize letters = 2 + round % 2;
    std::string h;
    const usize n = 16 + rng() % 400;
    for (usize i = 0; i < n; ++i)
      h += static_cast<char>('a' + rng() % letters);
    std::string x;
    const usize m = 1 + rng() % 24;
    if (rng() % 2 && m <= n) {
      x = h.substr(rng() % (n - m + 1), m);
    } else {
      for (usize i = 0; i < m; ++i)
        x += static_cast<char>('a' + rng() % letters);
    }
    ASSERT_EQ(check_pair(h, x), "") << "haystack '" << h << "' needle '" << x
                                    << "' seed 33 round " << round;
  }
  // Text in which one letter of the needle, anywhere in it, is rare, so
  // that the filters skip whole blocks: the needle planted a few times,
  // anywhere, including the very start and end, and the rare letter
  // scattered alone.
  for (int round = 0; round < 300; ++round) {
    const usize n = rng() % 2000;
    std::string h;
    for (usize i = 0; i < n; ++i)
      h += rng() % 300 == 0 ? 'z' : static_cast<char>('a' + rng() % 16);
    std::string x;
    const usize m = 1 + rng() % 80;
    for (usize i = 0; i < m; ++i)
      x += static_cast<char>('a' + rng() % 16);
    x[rng() % m] = 'z';
    for (usize k = rng() % 4; k > 0 && m <= n; --k) {
      const usize at =
          rng() % 3 == 0 ? (rng() % 2 ? 0 : n - m) : rng() % (n - m + 1);
      h.replace(at, m, x);
    }
    ASSERT_EQ(check_pair(h, x), "") << "haystack '" << h << "' needle '" << x
                                    << "' seed 33 rare round " << round;
  }
  // Where the filters give up, forwards or backwards, with a match left
  // for the Two-Way search to find after them.
  struct Case {
    std::string h, x;
  };
  const std::string a20b20 = std::string(20, 'a') + "b" + std::string(20, 'a');
  const Case cases[] = {
      {std::string(3000, 'a') + "ab" + std::string(50, 'a'), a20b20},
      {std::string(50, 'a') + "ba" + std::string(3000, 'a'), a20b20},
      {std::string(3000, 'a'), std::string(40, 'a') + "ba"},
      {std::string(3000, 'a'), "ab" + std::string(40, 'a')},
      {std::string(500, 'a') + "b" + std::string(500, 'a') + "b",
       "a" + std::string(30, 'b') + "a"},
      {std::string(1000, 'a') + "b", std::string(70, 'a') + "b"},
      {"b" + std::string(1000, 'a'), "b" + std::string(70, 'a')},
  };
  for (const Case &c : cases)
    EXPECT_EQ(check_pair(c.h, c.x), "") << c.x;
}

// Random haystacks and needles over a few multi-byte characters, so that
// rejects have to be pulled to character boundaries.
TEST(StrSearch, MultiByteCharacters) {
  const char *alphabet[] = {"a",      "\u00e9", "\u00e8",
                            "\u20ac", "\u0434", "\U0001f600"};
  std::mt19937 rng(21);
  auto word = [&](usize chars) {
    std::string w;
    for (usize i = 0; i < chars; ++i)
      w += alphabet[rng() % 6];
    return w;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string h = word(rng() % 14);
    const std::string x = word(rng() % 4);
    ASSERT_EQ(check_pair(h, x), "") << "haystack '" << h << "' needle '" << x
                                    << "' seed 21 round " << round;
  }
  // é (C3 A9) is not found inside a character that ends in A9 (U+0429,
  // D0 A9), and a reject never ends inside one.
  EXPECT_FALSE(velk::contains("\u0429\u0429", Str("\u00e9")));
  EXPECT_FALSE(velk::find("\u0429", Char(U'\u00e9')).is_some());
  EXPECT_EQ(*velk::find("\u0429\u00e9", Char(U'\u00e9')), 2u);
}

TEST(CharSearch, AgreesWithNaiveAtEveryAlignment) {
  const char *needles[] = {"a", "\u00e9", "\u20ac", "\U0001f600"};
  const char32_t codes[] = {U'a', U'\u00e9', U'\u20ac', U'\U0001f600'};
  std::mt19937 rng(8);
  for (usize k = 0; k < 4; ++k) {
    for (usize pad = 0; pad < 16; ++pad) {
      for (usize len = 0; len < 80; len += 1 + len / 8) {
        // Filler of other characters that share the needle's last byte.
        std::string h(pad, 'x');
        for (usize i = 0; i < len; ++i) {
          const unsigned r = rng() % 8;
          h += r == 0   ? needles[k]
               : r == 1 ? "\u0429"
               : r == 2 ? "\u00a9"
                        : "z";
        }
        const Str hs = as_str(h);
        const Char c = velk::core::char_::from_u32_unchecked(
            static_cast<velk::u32>(codes[k]));
        std::vector<usize> fw, bw;
        CharSearcher f(hs, c);
        for (auto m = f.next_match(); m.is_some(); m = f.next_match())
          fw.push_back(m->start);
        CharSearcher b(hs, c);
        for (auto m = b.next_match_back(); m.is_some(); m = b.next_match_back())
          bw.push_back(m->start);
        EXPECT_EQ(fw,
                  velk_test::search_reference::forward_matches(h, needles[k]));
        EXPECT_EQ(bw,
                  velk_test::search_reference::backward_matches(h, needles[k]));
      }
    }
  }
}

// The vector loops and the word loops against the byte loops: one buffer
// viewed at every start alignment and length up to 200, with the byte at
// every position (twice, 5 apart) or absent.
TEST(ByteSearch, VectorAndWordLoopsAgreeWithByteLoops) {
  std::vector<velk::u8> buf(240, 7);
  namespace m = velk::core::slice::memchr;
  for (usize start = 0; start < 16; ++start)
    for (usize len = 0; len <= 200; len += len < 70 ? 1 : 13)
      for (usize at = 0; at <= len; ++at) {
        std::fill(buf.begin(), buf.end(), 7);
        if (at < len)
          buf[start + at] = 9;
        if (at + 5 < len)
          buf[start + at + 5] = 9;
        velk::Slice<const velk::u8> s(buf.data() + start, len);
        SCOPED_TRACE(std::to_string(start) + " " + std::to_string(len) + " " +
                     std::to_string(at));
        const auto fr = m::memchr_naive(9, s);
        const auto br = m::memrchr_naive(9, s);
        for (const auto &f : {m::memchr(9, s), m::memchr_words(9, s)}) {
          ASSERT_EQ(f.is_some(), fr.is_some());
          if (f.is_some()) {
            ASSERT_EQ(*f, *fr);
          }
        }
        for (const auto &b : {m::memrchr(9, s), m::memrchr_words(9, s)}) {
          ASSERT_EQ(b.is_some(), br.is_some());
          if (b.is_some()) {
            ASSERT_EQ(*b, *br);
          }
        }
      }
}

// "aaa...a" against needles like "aa...ab": the byte comparisons stay
// within a small multiple of the haystack's length in both directions.
TEST(StrSearch, AdversarialInputIsLinear) {
  const usize n = 1 << 20;
  const std::string hay(n, 'a');
  struct Case {
    std::string needle;
  };
  const std::string needles[] = {
      std::string(1000, 'a') + "b", "b" + std::string(1000, 'a'),
      std::string(500, 'a') + "b" + std::string(500, 'a'),
      std::string(64, 'a') + "ba"};
  for (const std::string &x : needles) {
    SCOPED_TRACE(x.size());
    StrSearcher f(as_str(hay), as_str(x));
    EXPECT_FALSE(f.next_match().is_some());
    EXPECT_LE(f.byte_comparisons(), 2 * n);
    StrSearcher b(as_str(hay), as_str(x));
    EXPECT_FALSE(b.next_match_back().is_some());
    EXPECT_LE(b.byte_comparisons(), 2 * n);
  }
  // A periodic needle with many matches.
  const std::string x(1000, 'a');
  StrSearcher f(as_str(hay), as_str(x));
  usize count = 0;
  while (f.next_match().is_some())
    ++count;
  EXPECT_EQ(count, n / 1000);
  EXPECT_LE(f.byte_comparisons(), 2 * n);
}

// Periodic text where the vector filter finds a candidate in every period:
// "zzzq" repeated, against needles "zzzq" * r + "e". Each candidate matches
// up to the final byte, so without its budget the filter would compare about
// m / 4 bytes per haystack byte; with it, the filter gives up and Two-Way
// keeps the whole search within a few comparisons per byte, in both
// directions, whether the needle is absent or found once at the far end
// (the filter compares from the needle's start, so "e" last defeats it
// both ways).
TEST(StrSearch, PeriodicTextThatDefeatsTheFilterIsLinear) {
  const usize periods = 1 << 18;
  std::string hay;
  hay.reserve(4 * periods + 1);
  for (usize i = 0; i < periods; ++i)
    hay += "zzzq";
  const usize n = hay.size();
  constexpr usize MAX_PER_BYTE = 2;
  for (usize r : {usize{4}, usize{16}, usize{64}, usize{256}}) {
    std::string x;
    for (usize i = 0; i < r; ++i)
      x += "zzzq";
    x += 'e';
    SCOPED_TRACE(testing::Message() << "needle of " << x.size() << " bytes");
    StrSearcher f(as_str(hay), as_str(x));
    EXPECT_FALSE(f.next_match().is_some());
    EXPECT_LE(f.byte_comparisons(), MAX_PER_BYTE * n);
    StrSearcher b(as_str(hay), as_str(x));
    EXPECT_FALSE(b.next_match_back().is_some());
    EXPECT_LE(b.byte_comparisons(), MAX_PER_BYTE * n);

    // The needle once, at the far end of each search.
    const std::string with_end = hay + "e";
    StrSearcher fe(as_str(with_end), as_str(x));
    auto found = fe.next_match();
    ASSERT_TRUE(found.is_some());
    EXPECT_EQ(found->start, n + 1 - x.size());
    EXPECT_LE(fe.byte_comparisons(), MAX_PER_BYTE * n);
    const std::string with_start = x + hay;
    StrSearcher bs(as_str(with_start), as_str(x));
    auto last = bs.next_match_back();
    ASSERT_TRUE(last.is_some());
    EXPECT_EQ(last->start, 0u);
    EXPECT_LE(bs.byte_comparisons(), MAX_PER_BYTE * n);
  }
}

TEST(StrOps, SplitOnceAndTrimMatches) {
  auto once = velk::split_once("key = value = x", Str(" = "));
  ASSERT_TRUE(once.is_some());
  EXPECT_EQ(text(once->before), "key");
  EXPECT_EQ(text(once->after), "value = x");
  auto by_char = velk::split_once("a\u00e9b\u00e9", Char(U'\u00e9'));
  ASSERT_TRUE(by_char.is_some());
  EXPECT_EQ(text(by_char->before), "a");
  EXPECT_EQ(text(by_char->after), "b\u00e9");
  EXPECT_FALSE(velk::split_once("abc", Str("x")).is_some());

  struct TrimCase {
    const char *s, *needle, *start, *end, *both;
  };
  const TrimCase cases[] = {
      {"ababxab", "ab", "xab", "ababx", "x"},
      {"abab", "ab", "", "", ""},
      {"aab", "ab", "aab", "a", "a"},
      {"xyz", "", "xyz", "xyz", "xyz"},
      {"", "ab", "", "", ""},
      {"\u00e9\u00e9a\u00e9", "\u00e9", "a\u00e9", "\u00e9\u00e9a", "a"},
  };
  for (const TrimCase &c : cases) {
    SCOPED_TRACE(std::string(c.s) + " by " + c.needle);
    EXPECT_EQ(text(velk::trim_start_matches(Str(c.s), Str(c.needle))), c.start);
    EXPECT_EQ(text(velk::trim_end_matches(Str(c.s), Str(c.needle))), c.end);
    EXPECT_EQ(text(velk::trim_matches(Str(c.s), Str(c.needle))), c.both);
  }
}

TEST(StrOps, TrimWhiteSpace) {
  struct Case {
    const char *s, *trimmed, *start, *end;
  };
  const Case cases[] = {
      {" \t\n x y \r\n", "x y", "x y \r\n", " \t\n x y"},
      {"\u3000\u1680word\u3000\u1680", "word", "word\u3000\u1680",
       "\u3000\u1680word"},
      // U+200B is not white space.
      {"\u200bword\u200b", "\u200bword\u200b", "\u200bword\u200b",
       "\u200bword\u200b"},
      {"\u0085\u00a0\u2028x\u2029\u202f\u205f", "x", "x\u2029\u202f\u205f",
       "\u0085\u00a0\u2028x"},
      {"   ", "", "", ""},
      {"", "", "", ""},
      {"\u00e9", "\u00e9", "\u00e9", "\u00e9"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(text(velk::trim(Str(c.s))), c.trimmed);
    EXPECT_EQ(text(velk::trim_start(Str(c.s))), c.start);
    EXPECT_EQ(text(velk::trim_end(Str(c.s))), c.end);
  }
}

TEST(StrOps, CharPatternsSplitAndFind) {
  EXPECT_EQ(*velk::rfind("a,b,c", Char(U',')), 3u);
  EXPECT_TRUE(velk::contains("x\U0001f600", Char(U'\U0001f600')));
  std::vector<std::string> parts;
  for (Str p : velk::split("a,b,,c", Char(U',')))
    parts.push_back(text(p));
  EXPECT_EQ(parts, (std::vector<std::string>{"a", "b", "", "c"}));
  std::vector<std::string> rparts;
  for (Str p : velk::rsplit("a,b,,c", Char(U',')))
    rparts.push_back(text(p));
  EXPECT_EQ(rparts, (std::vector<std::string>{"c", "", "b", "a"}));
  // next() by hand, past the end.
  auto it = velk::split("x", Char(U','));
  EXPECT_EQ(text(*it.next()), "x");
  EXPECT_FALSE(it.next().is_some());
  EXPECT_FALSE(it.next().is_some());
}

} // namespace
