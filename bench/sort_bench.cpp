// Sorting side by side with std::sort, std::stable_sort and Boost's
// pdqsort, pdqsort_branchless and spinsort: 10^6 random 64-bit integers and
// 10^6 random 32-byte records (ordered by a 64-bit key), and for the stable
// sorts also already-sorted and reversed input. Each iteration sorts a fresh
// copy of the same input; the copy is outside the timed part. Boost's rows
// are left out when its headers are missing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "alloc/src/slice/sort.h"
#include "sort_partition_variant.h"

#if VELK_BENCH_HAVE_BOOST
#include <boost/sort/pdqsort/pdqsort.hpp>
#include <boost/sort/spinsort/spinsort.hpp>
#endif

namespace {

// Both the input length and the item count reported by run come from this constant, so the two
// agree only while input builds vectors of exactly N elements.
constexpr size_t N = 1'000'000;

// Only key takes part in the ordering, so the payload is dead weight that each move of an element
// has to carry.
struct Record {
  uint64_t key;
  uint64_t payload[3];
  friend bool operator<(const Record &a, const Record &b) {
    return a.key < b.key;
  }
};
static_assert(sizeof(Record) == 32);

enum class Shape { Random, Sorted, Reversed };

template <class T> T make(uint64_t key) {
  // The payload is computed from the key, so records with equal keys are identical in every byte.
  // Key 5 gives {5, ~5, 15}, and key * 3 wraps modulo 2^64 for large keys.
  if constexpr (std::is_same_v<T, uint64_t>)
    return key;
  else
    return Record{key, {key, ~key, key * 3}};
}

// Each T has its own three vectors, all built on the first call whichever shape is asked for, and
// kept until the program ends. Their order matters: sorted copies random, and reversed copies
// sorted.
template <class T> const std::vector<T> &input(Shape shape) {
  static const std::vector<T> random = [] {
    // The fixed seed gives every row for one T the same sequence.
    std::mt19937_64 rng(42);
    std::vector<T> v(N);
    for (T &x : v)
      x = make<T>(rng());
    return v;
  }();
  static const std::vector<T> sorted = [] {
    std::vector<T> v = random;
    std::sort(v.begin(), v.end());
    return v;
  }();
  static const std::vector<T> reversed = [] {
    std::vector<T> v = sorted;
    std::reverse(v.begin(), v.end());
    return v;
  }();
  return shape == Shape::Random   ? random
         : shape == Shape::Sorted ? sorted
                                  : reversed;
}

// Fetching the input and allocating v happen before the loop, so neither is timed. The one buffer
// is reused by every iteration.
template <class T, class Sort>
void run(benchmark::State &state, Shape shape, Sort sort) {
  const std::vector<T> &in = input<T>(shape);
  std::vector<T> v(in.size());
  for (auto _ : state) {
    state.PauseTiming();
    // The previous iteration left v sorted; without this copy, every iteration after the first
    // would measure already-sorted input.
    std::copy(in.begin(), in.end(), v.begin());
    state.ResumeTiming();
    sort(v);
    // Exposing the pointer and then clobbering memory makes the compiler assume the sorted
    // elements are read, so it cannot drop the stores.
    benchmark::DoNotOptimize(v.data());
    benchmark::ClobberMemory();
  }
  // Three iterations count as 3,000,000 items.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * N));
}

template <class T> void velk_unstable(std::vector<T> &v) {
  velk::sort_unstable(velk::Slice<T>(v.data(), v.size()));
}
// The library's unstable sort with only its partition swapped for a block
// partition (sort_partition_variant.h): the cost of the partition scheme.
template <class T> void velk_block_partition(std::vector<T> &v) {
  // This has to be a named object, because sort_unstable takes the comparison by non-const
  // reference.
  velk::alloc::slice::detail::NaturalLess<T> less;
  bench_sort_variant::sort_unstable(v.data(), v.size(), less);
}
template <class T> void velk_stable(std::vector<T> &v) {
  velk::sort(velk::Slice<T>(v.data(), v.size()));
}
template <class T> void std_sort(std::vector<T> &v) {
  std::sort(v.begin(), v.end());
}
template <class T> void std_stable_sort(std::vector<T> &v) {
  std::stable_sort(v.begin(), v.end());
}
#if VELK_BENCH_HAVE_BOOST
template <class T> void boost_pdqsort(std::vector<T> &v) {
  boost::sort::pdqsort(v.begin(), v.end());
}
template <class T> void boost_pdqsort_branchless(std::vector<T> &v) {
  boost::sort::pdqsort_branchless(v.begin(), v.end());
}
template <class T> void boost_spinsort(std::vector<T> &v) {
  boost::sort::spinsort(v.begin(), v.end());
}
#endif

} // namespace

int main(int argc, char **argv) {
  auto reg = [](const std::string &name, auto fn) {
    benchmark::RegisterBenchmark(name.c_str(), fn)
        ->Unit(benchmark::kMillisecond);
  };
  const std::pair<Shape, const char *> shapes[] = {
      {Shape::Random, "random"},
      {Shape::Sorted, "sorted"},
      {Shape::Reversed, "reversed"}};
  // proto only carries the type T; its value is unused. Each type gets 9 rows, or 14 with Boost,
  // under names such as stable/u64/sorted/velk.
  auto add_type = [&](auto proto, const char *type) {
    using T = decltype(proto);
    const std::string u = std::string("unstable/") + type + "/random/";
    reg(u + "velk", [](benchmark::State &s) {
      run<T>(s, Shape::Random, velk_unstable<T>);
    });
    reg(u + "velk_block_partition", [](benchmark::State &s) {
      run<T>(s, Shape::Random, velk_block_partition<T>);
    });
    reg(u + "std::sort",
        [](benchmark::State &s) { run<T>(s, Shape::Random, std_sort<T>); });
#if VELK_BENCH_HAVE_BOOST
    reg(u + "pdqsort", [](benchmark::State &s) {
      run<T>(s, Shape::Random, boost_pdqsort<T>);
    });
    reg(u + "pdqsort_branchless", [](benchmark::State &s) {
      run<T>(s, Shape::Random, boost_pdqsort_branchless<T>);
    });
#endif
    for (const auto &[shape, shape_name] : shapes) {
      const std::string st =
          std::string("stable/") + type + "/" + shape_name + "/";
      // The callbacks run only in RunSpecifiedBenchmarks, long after this loop has ended, so they
      // capture the shape by value.
      const Shape sh = shape;
      reg(st + "velk",
          [sh](benchmark::State &s) { run<T>(s, sh, velk_stable<T>); });
      reg(st + "std::stable_sort",
          [sh](benchmark::State &s) { run<T>(s, sh, std_stable_sort<T>); });
#if VELK_BENCH_HAVE_BOOST
      reg(st + "spinsort",
          [sh](benchmark::State &s) { run<T>(s, sh, boost_spinsort<T>); });
#endif
    }
  };
  // Rows must be registered before RunSpecifiedBenchmarks, which runs only what is registered by
  // then.
  add_type(uint64_t{}, "u64");
  add_type(Record{}, "record32");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
