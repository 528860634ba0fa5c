// Sorts with a comparison that is not an order, once per seed, and checks
// that each sort that returns, throws or panics leaves a permutation.
//   bad_order MODE ALGO N FIRST_SEED SEEDS
// MODE: random, always_true, always_false, random_throwing (random answers
// and a throw at a random call), moved_random (random answers over elements
// that cannot move by bytes). Prints "seed N ok panicked" or "seed N ok
// returned" per seed; exits 1 on a lost or duplicated element or a panic
// other than the order-violation one.
#include "alloc/src/slice/sort.h"
#include "std/src/panic/catch_unwind.h"
#include "std/src/panicking/payloads.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct Thrown {};

struct BadLess {
  const char *mode;
  std::mt19937 *rng;
  long throw_at;
  long calls = 0;
  template <class T> bool operator()(const T &, const T &) {
    if (calls++ == throw_at)
      throw Thrown{};
    if (std::strcmp(mode, "always_true") == 0)
      return true;
    if (std::strcmp(mode, "always_false") == 0)
      return false;
    return ((*rng)() & 1) != 0;
  }
};

// Sorts; a throw or an unwinding panic out of the sort ends it early.
// (A C++ exception may not reach the panic catch point, so it is caught
// inside.) Returns whether a panic unwound, after checking that it was the
// order-violation one; exits 1 on any other.
template <class V> bool run(V &v, bool stable, BadLess less) {
  auto r = velk::std::panic::catch_unwind([&] {
    try {
      velk::Slice<typename V::value_type> s(v.data(), v.size());
      if (stable)
        velk::sort_by(s, less);
      else
        velk::sort_unstable_by(s, less);
    } catch (const Thrown &) {
    }
  });
  if (r.is_ok())
    return false;
  const velk::Str text =
      velk::std::panicking::payload_as_str(r.error_ref().as_ref());
  if (std::string(text.as_ptr(), text.len()) !=
      "user-provided comparison function does not correctly implement a "
      "total order") {
    std::printf("unexpected panic\n");
    std::exit(1);
  }
  return true;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 6)
    return 2;
  const char *mode = argv[1];
  const bool stable = std::strcmp(argv[2], "stable") == 0;
  const size_t n = std::strtoul(argv[3], nullptr, 10);
  const int first = std::atoi(argv[4]);
  const int seeds = std::atoi(argv[5]);
  for (int seed = first; seed < seeds; ++seed) {
    std::mt19937 rng(static_cast<uint32_t>(seed));
    long throw_at = -1;
    if (std::strcmp(mode, "random_throwing") == 0)
      throw_at = static_cast<long>(rng() % (n * 8));
    BadLess less{mode, &rng, throw_at};
    std::vector<int> want(n);
    for (size_t i = 0; i < n; ++i)
      want[i] = static_cast<int>(i);
    std::shuffle(want.begin(), want.end(), rng);
    std::vector<int> got;
    bool panicked = false;
    if (std::strcmp(mode, "moved_random") == 0) {
      // std::string with its inline buffer is not relocatable by bytes.
      std::vector<std::string> v;
      for (int x : want)
        v.push_back(std::to_string(x));
      panicked = run(v, stable, less);
      for (const std::string &s : v)
        got.push_back(std::atoi(s.c_str()));
    } else {
      std::vector<int> v = want;
      panicked = run(v, stable, less);
      got = v;
    }
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    if (got != want) {
      std::printf("seed %d lost or duplicated an element\n", seed);
      return 1;
    }
    std::printf("seed %d ok %s\n", seed, panicked ? "panicked" : "returned");
    std::fflush(stdout);
  }
  return 0;
}
