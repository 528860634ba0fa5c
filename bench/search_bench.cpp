// Substring and character search side by side with glibc's memmem, memchr
// and memrchr and std::string_view::find: 1 MiB of English-like text (words
// drawn from a fixed vocabulary with a fixed seed), searched for needles of
// 4, 16, 64 and 256 letters cut from elsewhere in the same kind of text and
// placed once at the very end, so every search reads the whole haystack;
// the same with needles ending in a common letter; and backward search
// (rfind) of the first needles placed at the very start.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string.h>
#include <string>
#include <string_view>

#include "core/src/str/pattern.h"
#include "core/src/str/search.h"

namespace {

constexpr size_t HAYSTACK_BYTES = 1 << 20;

std::string english_like(size_t bytes, uint32_t seed) {
  static const char *const WORDS[] = {
      "the",     "of",      "and",     "to",      "in",      "a",
      "is",      "that",    "for",     "it",      "as",      "was",
      "with",    "be",      "by",      "on",      "not",     "he",
      "this",    "are",     "or",      "his",     "from",    "at",
      "which",   "but",     "have",    "an",      "had",     "they",
      "you",     "were",    "their",   "one",     "all",     "we",
      "can",     "her",     "has",     "there",   "been",    "if",
      "more",    "when",    "will",    "would",   "who",     "so",
      "no",      "runtime", "library", "sorting", "string",  "search",
      "memory",  "thread",  "process", "number",  "between", "another",
      "because", "through", "without", "several", "morning"};
  constexpr size_t COUNT = sizeof(WORDS) / sizeof(WORDS[0]);
  std::mt19937 rng(seed);
  std::string out;
  out.reserve(bytes + 16);
  while (out.size() < bytes) {
    out += WORDS[rng() % COUNT];
    out += rng() % 12 == 0 ? ". " : " ";
  }
  out.resize(bytes);
  return out;
}

struct Case {
  std::string haystack;
  std::string needle;
};

constexpr int NEEDLE_LENGTHS[] = {4, 16, 64, 256};

size_t slot_of(size_t needle_len) {
  return needle_len == 4 ? 0 : needle_len == 16 ? 1 : needle_len == 64 ? 2 : 3;
}

// `last` is the needle's last letter: 'q', which the vocabulary lacks, or
// 'e', the commonest letter of the text.
const Case &search_case(size_t needle_len, char last = 'q') {
  static Case cases[2][4];
  Case &c = cases[last == 'q' ? 0 : 1][slot_of(needle_len)];
  if (c.needle.empty()) {
    // Cut from text of another seed and ended with `last`, the first such
    // cut that does not occur in the text, so that it occurs only where it
    // is placed.
    const std::string other = english_like(1 << 16, 7);
    c.haystack = english_like(HAYSTACK_BYTES - needle_len, 1);
    for (size_t at = 1000;; at += 97) {
      c.needle = other.substr(at, needle_len - 1) + last;
      if (c.haystack.find(c.needle) == std::string::npos)
        break;
    }
    c.haystack += c.needle;
  }
  return c;
}

// The same needles placed once at the very start, for the backward search.
const Case &rsearch_case(size_t needle_len) {
  static Case cases[4];
  Case &c = cases[slot_of(needle_len)];
  if (c.needle.empty()) {
    const Case &forward = search_case(needle_len);
    c.needle = forward.needle;
    c.haystack = forward.needle +
                 forward.haystack.substr(0, HAYSTACK_BYTES - needle_len);
  }
  return c;
}

// The character the character searches look for, a constant as in a
// program searching for a fixed character.
constexpr char MARK = '#';
constexpr char32_t MARK_CHAR = U'#';

// One MARK at the very end (forward) or start (backward) of the text.
const Case &char_case(bool at_end) {
  static const Case fw{english_like(HAYSTACK_BYTES - 1, 3) + MARK, ""};
  static const Case bw{MARK + english_like(HAYSTACK_BYTES - 1, 3), ""};
  return at_end ? fw : bw;
}

// The searches, each holding the views it needs, made before the timed
// loop; a call is one search.
struct VelkFind {
  explicit VelkFind(const Case &c)
      : h(c.haystack.data(), c.haystack.size()),
        x(c.needle.data(), c.needle.size()) {}
  auto operator()() const { return velk::find(h, x); }
  velk::Str h, x;
};
struct VelkRfind : VelkFind {
  using VelkFind::VelkFind;
  auto operator()() const { return velk::rfind(h, x); }
};
struct Memmem {
  explicit Memmem(const Case &c) : c(c) {}
  const void *operator()() const {
    return memmem(c.haystack.data(), c.haystack.size(), c.needle.data(),
                  c.needle.size());
  }
  const Case &c;
};
struct StringViewFind {
  explicit StringViewFind(const Case &c) : h(c.haystack), x(c.needle) {}
  size_t operator()() const { return h.find(x); }
  std::string_view h, x;
};
struct StringViewRfind : StringViewFind {
  using StringViewFind::StringViewFind;
  size_t operator()() const { return h.rfind(x); }
};
struct VelkCharFind {
  explicit VelkCharFind(const Case &c)
      : h(c.haystack.data(), c.haystack.size()) {}
  auto operator()() const { return velk::find(h, velk::Char(MARK_CHAR)); }
  velk::Str h;
};
struct VelkCharRfind : VelkCharFind {
  using VelkCharFind::VelkCharFind;
  auto operator()() const { return velk::rfind(h, velk::Char(MARK_CHAR)); }
};
struct Memchr {
  explicit Memchr(const Case &c) : s(c.haystack) {}
  const void *operator()() const {
    return std::memchr(s.data(), MARK, s.size());
  }
  const std::string &s;
};
struct Memrchr : Memchr {
  using Memchr::Memchr;
  const void *operator()() const { return memrchr(s.data(), MARK, s.size()); }
};

// One row: `Search` over `c`, counting the haystack's bytes per iteration.
template <class Search>
void search_row(benchmark::State &state, const Case &c) {
  const Search search(c);
  for (auto _ : state) {
    auto at = search();
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(
      static_cast<int64_t>(state.iterations() * c.haystack.size()));
}

size_t needle_len(const benchmark::State &state) {
  return static_cast<size_t>(state.range(0));
}

void BM_find_velk(benchmark::State &state) {
  search_row<VelkFind>(state, search_case(needle_len(state)));
}
void BM_find_memmem(benchmark::State &state) {
  search_row<Memmem>(state, search_case(needle_len(state)));
}
void BM_find_string_view(benchmark::State &state) {
  search_row<StringViewFind>(state, search_case(needle_len(state)));
}
// The needles ending in a common letter, where the rare letter the filter
// looks for sits somewhere inside the needle.
void BM_find_velk_common_last(benchmark::State &state) {
  search_row<VelkFind>(state, search_case(needle_len(state), 'e'));
}
void BM_find_memmem_common_last(benchmark::State &state) {
  search_row<Memmem>(state, search_case(needle_len(state), 'e'));
}
void BM_rfind_velk(benchmark::State &state) {
  search_row<VelkRfind>(state, rsearch_case(needle_len(state)));
}
void BM_rfind_string_view(benchmark::State &state) {
  search_row<StringViewRfind>(state, rsearch_case(needle_len(state)));
}

void needle_lengths(benchmark::internal::Benchmark *b) {
  for (int len : NEEDLE_LENGTHS)
    b->Arg(len);
}

BENCHMARK(BM_find_velk)->Apply(needle_lengths);
BENCHMARK(BM_find_memmem)->Apply(needle_lengths);
BENCHMARK(BM_find_string_view)->Apply(needle_lengths);
BENCHMARK(BM_find_velk_common_last)->Apply(needle_lengths);
BENCHMARK(BM_find_memmem_common_last)->Apply(needle_lengths);
BENCHMARK(BM_rfind_velk)->Apply(needle_lengths);
BENCHMARK(BM_rfind_string_view)->Apply(needle_lengths);

void BM_char_find_velk(benchmark::State &state) {
  search_row<VelkCharFind>(state, char_case(true));
}
void BM_char_find_memchr(benchmark::State &state) {
  search_row<Memchr>(state, char_case(true));
}
void BM_char_rfind_velk(benchmark::State &state) {
  search_row<VelkCharRfind>(state, char_case(false));
}
void BM_char_rfind_memrchr(benchmark::State &state) {
  search_row<Memrchr>(state, char_case(false));
}

BENCHMARK(BM_char_find_velk);
BENCHMARK(BM_char_find_memchr);
BENCHMARK(BM_char_rfind_velk);
BENCHMARK(BM_char_rfind_memrchr);

} // namespace

BENCHMARK_MAIN();
