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

// `last` is the needle's last letter: 'q', which the vocabulary lacks, or
// 'e', the commonest letter of the text.
const Case &search_case(size_t needle_len, char last = 'q') {
  static Case cases[2][4];
  const size_t slot = needle_len == 4    ? 0
                      : needle_len == 16 ? 1
                      : needle_len == 64 ? 2
                                         : 3;
  Case &c = cases[last == 'q' ? 0 : 1][slot];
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
  const size_t slot = needle_len == 4    ? 0
                      : needle_len == 16 ? 1
                      : needle_len == 64 ? 2
                                         : 3;
  Case &c = cases[slot];
  if (c.needle.empty()) {
    const Case &forward = search_case(needle_len);
    c.needle = forward.needle;
    c.haystack = forward.needle +
                 forward.haystack.substr(0, HAYSTACK_BYTES - needle_len);
  }
  return c;
}

void bytes_per_iteration(benchmark::State &state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_find_velk(benchmark::State &state) {
  const Case &c = search_case(static_cast<size_t>(state.range(0)));
  const velk::Str h(c.haystack.data(), c.haystack.size());
  const velk::Str x(c.needle.data(), c.needle.size());
  for (auto _ : state) {
    auto at = velk::find(h, x);
    benchmark::DoNotOptimize(at);
  }
  bytes_per_iteration(state, c.haystack.size());
}

void BM_find_memmem(benchmark::State &state) {
  const Case &c = search_case(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    const void *at = memmem(c.haystack.data(), c.haystack.size(),
                            c.needle.data(), c.needle.size());
    benchmark::DoNotOptimize(at);
  }
  bytes_per_iteration(state, c.haystack.size());
}

void BM_find_string_view(benchmark::State &state) {
  const Case &c = search_case(static_cast<size_t>(state.range(0)));
  const std::string_view h(c.haystack), x(c.needle);
  for (auto _ : state) {
    size_t at = h.find(x);
    benchmark::DoNotOptimize(at);
  }
  bytes_per_iteration(state, c.haystack.size());
}

// The needles ending in a common letter, where the rare letter the filter
// looks for sits somewhere inside the needle.
void BM_find_velk_common_last(benchmark::State &state) {
  const Case &c = search_case(static_cast<size_t>(state.range(0)), 'e');
  const velk::Str h(c.haystack.data(), c.haystack.size());
  const velk::Str x(c.needle.data(), c.needle.size());
  for (auto _ : state) {
    auto at = velk::find(h, x);
    benchmark::DoNotOptimize(at);
  }
  bytes_per_iteration(state, c.haystack.size());
}

void BM_find_memmem_common_last(benchmark::State &state) {
  const Case &c = search_case(static_cast<size_t>(state.range(0)), 'e');
  for (auto _ : state) {
    const void *at = memmem(c.haystack.data(), c.haystack.size(),
                            c.needle.data(), c.needle.size());
    benchmark::DoNotOptimize(at);
  }
  bytes_per_iteration(state, c.haystack.size());
}

void BM_rfind_velk(benchmark::State &state) {
  const Case &c = rsearch_case(static_cast<size_t>(state.range(0)));
  const velk::Str h(c.haystack.data(), c.haystack.size());
  const velk::Str x(c.needle.data(), c.needle.size());
  for (auto _ : state) {
    auto at = velk::rfind(h, x);
    benchmark::DoNotOptimize(at);
  }
  bytes_per_iteration(state, c.haystack.size());
}

void BM_rfind_string_view(benchmark::State &state) {
  const Case &c = rsearch_case(static_cast<size_t>(state.range(0)));
  const std::string_view h(c.haystack), x(c.needle);
  for (auto _ : state) {
    size_t at = h.rfind(x);
    benchmark::DoNotOptimize(at);
  }
  bytes_per_iteration(state, c.haystack.size());
}

BENCHMARK(BM_find_velk)->Arg(4)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_find_memmem)->Arg(4)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_find_string_view)->Arg(4)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_find_velk_common_last)->Arg(4)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_find_memmem_common_last)->Arg(4)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_rfind_velk)->Arg(4)->Arg(16)->Arg(64)->Arg(256);
BENCHMARK(BM_rfind_string_view)->Arg(4)->Arg(16)->Arg(64)->Arg(256);

// One '#' at the very end (forward) or start (backward) of the text.
const std::string &char_haystack(bool at_end) {
  static const std::string fw = english_like(HAYSTACK_BYTES - 1, 3) + "#";
  static const std::string bw = "#" + english_like(HAYSTACK_BYTES - 1, 3);
  return at_end ? fw : bw;
}

void BM_char_find_velk(benchmark::State &state) {
  const std::string &s = char_haystack(true);
  const velk::Str h(s.data(), s.size());
  for (auto _ : state) {
    auto at = velk::find(h, velk::Char(U'#'));
    benchmark::DoNotOptimize(at);
  }
  bytes_per_iteration(state, s.size());
}

void BM_char_find_memchr(benchmark::State &state) {
  const std::string &s = char_haystack(true);
  for (auto _ : state) {
    const void *at = std::memchr(s.data(), '#', s.size());
    benchmark::DoNotOptimize(at);
  }
  bytes_per_iteration(state, s.size());
}

void BM_char_rfind_velk(benchmark::State &state) {
  const std::string &s = char_haystack(false);
  const velk::Str h(s.data(), s.size());
  for (auto _ : state) {
    auto at = velk::rfind(h, velk::Char(U'#'));
    benchmark::DoNotOptimize(at);
  }
  bytes_per_iteration(state, s.size());
}

void BM_char_rfind_memrchr(benchmark::State &state) {
  const std::string &s = char_haystack(false);
  for (auto _ : state) {
    const void *at = memrchr(s.data(), '#', s.size());
    benchmark::DoNotOptimize(at);
  }
  bytes_per_iteration(state, s.size());
}

BENCHMARK(BM_char_find_velk);
BENCHMARK(BM_char_find_memchr);
BENCHMARK(BM_char_rfind_velk);
BENCHMARK(BM_char_rfind_memrchr);

} // namespace

BENCHMARK_MAIN();
