// Ordered maps side by side: the library's BTreeMap, std::map and, when
// Abseil is installed, absl::btree_map, on 10^6 u64 keys (random and
// sequential) and 10^5 string keys: insertion into an empty map, lookups
// that hit and that miss, removal of every key, in-order iteration and
// consuming iteration.
#include "alloc/src/string.h"
#include "velk/collections.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#if VELK_BENCH_HAVE_ABSL_BTREE
#include <absl/container/btree_map.h>
#endif

namespace {

// Times ordered maps on the same reproducible key sets, so that rows can be compared map against
// map. The key makers feed the benchmark templates, which reach a map through the static functions
// of an adapter: `VelkU64` for the library's map, `StdLike` for maps with the std interface.
// Integer keys are odd throughout, and the missing lookups depend on it. Results pass through
// `DoNotOptimize`, so that the compiler cannot drop the work being timed. The string benchmarks
// call their maps directly, without an adapter.
enum class Keys { Random, Sequential };

// Fixed seeds give every map the same keys on every run. Setting the lowest bit keeps random keys
// odd; sequential ones are 1, 3, 5 for i = 0, 1, 2. A key plus one is thus even and in no map.
std::vector<uint64_t> u64_keys(Keys kind, size_t n, uint64_t salt) {
  std::vector<uint64_t> out(n);
  std::mt19937_64 rng(42 + salt);
  for (size_t i = 0; i < n; ++i)
    out[i] = kind == Keys::Random ? rng() | 1 : 2 * i + 1;
  return out;
}
// The index at the end keeps the keys distinct even if the generator repeats a number. All share
// the prefix `key/`, so a comparison is never settled within the first four bytes.
std::vector<std::string> string_keys(size_t n, uint64_t salt) {
  std::vector<std::string> out;
  std::mt19937_64 rng(7 + salt);
  for (size_t i = 0; i < n; ++i)
    out.push_back("key/" + std::to_string(rng()) + "/" + std::to_string(i));
  return out;
}

// One interface over the three maps.
struct VelkU64 {
  using Map = velk::BTreeMap<uint64_t, uint64_t>;
  using Key = uint64_t;
  static Key key(uint64_t k) { return k; }
  static void insert(Map &m, const Key &k) {
    benchmark::DoNotOptimize(m.insert(k, k).is_none());
  }
  static bool find(const Map &m, const Key &k) { return m.get(k).is_some(); }
  static void erase(Map &m, const Key &k) {
    benchmark::DoNotOptimize(m.remove(k).is_some());
  }
  static uint64_t walk(const Map &m) {
    uint64_t sum = 0;
    auto it = m.iter();
    while (auto kv = it.next())
      sum += kv->value;
    return sum;
  }
  static uint64_t consume(Map &m) {
    uint64_t sum = 0;
    auto it = static_cast<Map &&>(m).into_iter();
    while (auto kv = it.next())
      sum += kv->value;
    return sum;
  }
};

// Fits a map whose `emplace` returns a pair ending in a bool and whose `erase` of an iterator
// returns the next one, as both std::map and absl::btree_map do.
template <class M> struct StdLike {
  using Map = M;
  using Key = uint64_t;
  static Key key(uint64_t k) { return k; }
  static void insert(Map &m, const Key &k) {
    benchmark::DoNotOptimize(m.emplace(k, k).second);
  }
  static bool find(const Map &m, const Key &k) { return m.find(k) != m.end(); }
  static void erase(Map &m, const Key &k) {
    benchmark::DoNotOptimize(m.erase(k));
  }
  static uint64_t walk(const Map &m) {
    uint64_t sum = 0;
    for (const auto &kv : m)
      sum += kv.second;
    return sum;
  }
  static uint64_t consume(Map &m) {
    // Taking the map into a local keeps the release of its elements inside this call, and so
    // inside the timed part.
    Map taken = static_cast<Map &&>(m);
    uint64_t sum = 0;
    // The value is read before the erase, which invalidates `it`; the walk resumes from the
    // iterator returned. `end()` is fetched anew at each step because erasing from an
    // absl::btree_map invalidates other iterators too.
    for (auto it = taken.begin(); it != taken.end();) {
      sum += it->second;
      it = taken.erase(it);
    }
    return sum;
  }
};

template <class A> typename A::Map build(const std::vector<uint64_t> &keys) {
  typename A::Map m;
  for (uint64_t k : keys)
    A::insert(m, A::key(k));
  return m;
}

template <class A, Keys K> void BM_Insert(benchmark::State &state) {
  auto keys = u64_keys(K, size_t(state.range(0)), 0);
  for (auto _ : state) {
    // The map is destroyed at the end of the loop body with the clock running, so the row covers
    // tearing down the full map as well as the insertions.
    auto m = build<A>(keys);
    benchmark::DoNotOptimize(&m);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
template <class A, Keys K, bool Hit> void BM_Lookup(benchmark::State &state) {
  auto keys = u64_keys(K, size_t(state.range(0)), 0);
  auto m = build<A>(keys);
  // Probing in a shuffled order keeps sequential keys from being looked up neighbour after
  // neighbour.
  std::vector<uint64_t> probes = keys;
  std::shuffle(probes.begin(), probes.end(), std::mt19937_64(3));
  // The largest possible key, 2^64 - 1, wraps to 0 here, which is even and so misses like the
  // rest.
  if (!Hit)
    for (auto &p : probes)
      p += 1; // keys are odd: even probes miss
  for (auto _ : state) {
    size_t found = 0;
    for (uint64_t p : probes)
      found += A::find(m, p);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
template <class A, Keys K> void BM_Remove(benchmark::State &state) {
  auto keys = u64_keys(K, size_t(state.range(0)), 0);
  // The removal order is shuffled apart from the insertion order but holds the same keys, so each
  // pass leaves the map empty.
  std::vector<uint64_t> order = keys;
  std::shuffle(order.begin(), order.end(), std::mt19937_64(5));
  for (auto _ : state) {
    state.PauseTiming();
    auto m = build<A>(keys);
    state.ResumeTiming();
    for (uint64_t k : order)
      A::erase(m, k);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
template <class A, Keys K> void BM_Iterate(benchmark::State &state) {
  // One map serves all iterations, since `walk` only reads it; building it stays outside the timed
  // loop.
  auto m = build<A>(u64_keys(K, size_t(state.range(0)), 0));
  for (auto _ : state)
    benchmark::DoNotOptimize(A::walk(m));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
template <class A, Keys K> void BM_Consume(benchmark::State &state) {
  auto keys = u64_keys(K, size_t(state.range(0)), 0);
  for (auto _ : state) {
    state.PauseTiming();
    // A consumed map cannot be used twice, so each iteration builds another while the clock is
    // stopped.
    auto m = build<A>(keys);
    state.ResumeTiming();
    benchmark::DoNotOptimize(A::consume(m));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

using StdMap = StdLike<std::map<uint64_t, uint64_t>>;
#if VELK_BENCH_HAVE_ABSL_BTREE
using AbslMap = StdLike<absl::btree_map<uint64_t, uint64_t>>;
#endif

constexpr int64_t N = 1'000'000;

// Takes one adapter and registers its rows, each with N keys. `A` must be a single name: the
// commas in a type such as std::map<K, V> would split it into several macro arguments, hence the
// aliases above.
#define VELK_BTREE_ROWS(A)                                                     \
  BENCHMARK(BM_Insert<A, Keys::Random>)->Arg(N);                               \
  BENCHMARK(BM_Insert<A, Keys::Sequential>)->Arg(N);                           \
  BENCHMARK(BM_Lookup<A, Keys::Random, true>)->Arg(N);                         \
  BENCHMARK(BM_Lookup<A, Keys::Random, false>)->Arg(N);                        \
  BENCHMARK(BM_Lookup<A, Keys::Sequential, true>)->Arg(N);                     \
  BENCHMARK(BM_Remove<A, Keys::Random>)->Arg(N);                               \
  BENCHMARK(BM_Iterate<A, Keys::Random>)->Arg(N);                              \
  BENCHMARK(BM_Iterate<A, Keys::Sequential>)->Arg(N);                          \
  BENCHMARK(BM_Consume<A, Keys::Random>)->Arg(N);

VELK_BTREE_ROWS(VelkU64)
VELK_BTREE_ROWS(StdMap)
#if VELK_BENCH_HAVE_ABSL_BTREE
VELK_BTREE_ROWS(AbslMap)
#endif

// String keys: the library's String beside std::string.
constexpr size_t NS = 100'000;

void BM_VelkStringInsertLookup(benchmark::State &state) {
  auto keys = string_keys(NS, 0);
  std::vector<velk::String> owned;
  // The library strings are made before the loop, so the conversion from std::string is not timed.
  for (const auto &k : keys)
    owned.push_back(velk::String::from(velk::Str(k.c_str())));
  for (auto _ : state) {
    velk::BTreeMap<velk::String, uint64_t> m;
    // The map takes ownership of its key, so each insertion pays for a new String; the std variant
    // below likewise copies its std::string.
    for (size_t i = 0; i < NS; ++i)
      benchmark::DoNotOptimize(
          m.insert(velk::String::from(owned[i].as_str()), i).is_none());
    size_t found = 0;
    for (size_t i = 0; i < NS; ++i)
      found += m.get(owned[i].as_str()).is_some();
    benchmark::DoNotOptimize(found);
  }
  // One item is an insertion together with a lookup of the same key, so an iteration counts
  // 100,000 items for 200,000 map operations.
  state.SetItemsProcessed(state.iterations() * int64_t(NS));
}
template <class M> void BM_StringInsertLookup(benchmark::State &state) {
  auto keys = string_keys(NS, 0);
  for (auto _ : state) {
    M m;
    for (size_t i = 0; i < NS; ++i)
      benchmark::DoNotOptimize(m.emplace(std::string(keys[i]), i).second);
    size_t found = 0;
    for (size_t i = 0; i < NS; ++i)
      found += m.find(keys[i]) != m.end();
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(NS));
}
BENCHMARK(BM_VelkStringInsertLookup);
BENCHMARK(BM_StringInsertLookup<std::map<std::string, uint64_t>>);
#if VELK_BENCH_HAVE_ABSL_BTREE
BENCHMARK(BM_StringInsertLookup<absl::btree_map<std::string, uint64_t>>);
#endif

} // namespace

BENCHMARK_MAIN();
