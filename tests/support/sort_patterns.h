// Input patterns for sorting tests: keys of a given length made from a seed,
// the shapes that exercise the run detection, the partitions and the merges.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace velk_test::sort_patterns {

using Keys = std::vector<uint32_t>;

inline Keys random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Keys out(n);
  for (uint32_t &k : out)
    k = rng();
  return out;
}

inline Keys sorted(size_t n, uint32_t) {
  Keys out(n);
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<uint32_t>(i);
  return out;
}

inline Keys reversed(size_t n, uint32_t) {
  Keys out(n);
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<uint32_t>(n - i);
  return out;
}

// Ascending teeth of a length drawn from the seed.
inline Keys sawtooth(size_t n, uint32_t seed) {
  const size_t tooth = 2 + seed % 37;
  Keys out(n);
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<uint32_t>(i % tooth);
  return out;
}

// Descending teeth with equal neighbours at the joints.
inline Keys descending_saw(size_t n, uint32_t seed) {
  const size_t tooth = 3 + seed % 29;
  Keys out(n);
  for (size_t i = 0; i < n; ++i)
    out[i] = static_cast<uint32_t>(tooth - i % tooth);
  return out;
}

inline Keys few_distinct(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Keys out(n);
  for (uint32_t &k : out)
    k = rng() % 4;
  return out;
}

inline Keys all_equal(size_t n, uint32_t) { return Keys(n, 7); }

// Runs of random lengths, each ascending or descending, over random keys.
inline Keys random_runs(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Keys out = random(n, seed ^ 0x5bd1e995u);
  size_t i = 0;
  while (i < n) {
    const size_t len = std::min<size_t>(n - i, 1 + rng() % (n / 4 + 2));
    auto first = out.begin() + static_cast<long>(i);
    auto last = first + static_cast<long>(len);
    if (rng() % 2)
      std::sort(first, last);
    else
      std::sort(first, last, [](uint32_t a, uint32_t b) { return a > b; });
    i += len;
  }
  return out;
}

// A sorted input with a few random elements swapped.
inline Keys nearly_sorted(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Keys out = sorted(n, seed);
  for (size_t k = 0; k < n / 64 + 1 && n > 1; ++k)
    std::swap(out[rng() % n], out[rng() % n]);
  return out;
}

struct Pattern {
  const char *name;
  Keys (*make)(size_t n, uint32_t seed);
};

inline constexpr Pattern PATTERNS[] = {
    {"random", random},
    {"sorted", sorted},
    {"reversed", reversed},
    {"sawtooth", sawtooth},
    {"descending_saw", descending_saw},
    {"few_distinct", few_distinct},
    {"all_equal", all_equal},
    {"random_runs", random_runs},
    {"nearly_sorted", nearly_sorted},
};

} // namespace velk_test::sort_patterns
