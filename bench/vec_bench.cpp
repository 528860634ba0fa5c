// Appending one element at a time: the library's Vec beside std::vector, for
// bytes and for 24-byte records, starting from empty each time so growth is
// part of the cost, and for bytes into a block reserved up front, which
// leaves only the append itself.
#include "alloc/src/vec/vec.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace {

// Every iteration creates a container, appends this many elements and destroys it, so allocation
// and release are timed together with the appends. The functions come in pairs with the same loop,
// one per container, and report iterations times this count as items, which makes the rate one of
// appends per second. Passing the data pointer to DoNotOptimize keeps the filled buffer from being
// discarded as unused.
constexpr int64_t COUNT = 1'000'000;

// Three 8-byte fields without padding, so a full run holds 24 MB of records.
struct Record24 {
  uint64_t a, b, c;
};

void BM_VelkVecPushBytes(benchmark::State &state) {
  for (auto _ : state) {
    velk::Vec<uint8_t> v;
    // The cast keeps the low eight bits, so the stored values repeat every 256 elements.
    for (int64_t i = 0; i < COUNT; ++i)
      v.push(static_cast<uint8_t>(i));
    benchmark::DoNotOptimize(v.as_ptr());
  }
  state.SetItemsProcessed(state.iterations() * COUNT);
}

void BM_StdVectorPushBytes(benchmark::State &state) {
  for (auto _ : state) {
    std::vector<uint8_t> v;
    for (int64_t i = 0; i < COUNT; ++i)
      v.push_back(static_cast<uint8_t>(i));
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * COUNT);
}

void BM_VelkVecPushBytesReserved(benchmark::State &state) {
  for (auto _ : state) {
    // The block is allocated inside the loop, so one allocation per iteration is still timed, as
    // with reserve in the std::vector counterpart.
    velk::Vec<uint8_t> v = velk::Vec<uint8_t>::with_capacity(COUNT);
    for (int64_t i = 0; i < COUNT; ++i)
      v.push(static_cast<uint8_t>(i));
    benchmark::DoNotOptimize(v.as_ptr());
  }
  state.SetItemsProcessed(state.iterations() * COUNT);
}

void BM_StdVectorPushBytesReserved(benchmark::State &state) {
  for (auto _ : state) {
    std::vector<uint8_t> v;
    v.reserve(COUNT);
    for (int64_t i = 0; i < COUNT; ++i)
      v.push_back(static_cast<uint8_t>(i));
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * COUNT);
}

void BM_VelkVecPushRecords(benchmark::State &state) {
  for (auto _ : state) {
    velk::Vec<Record24> v;
    for (int64_t i = 0; i < COUNT; ++i) {
      // The fields differ from record to record: i = 5 stores 5, 6 and 7.
      uint64_t x = static_cast<uint64_t>(i);
      v.push(Record24{x, x + 1, x + 2});
    }
    benchmark::DoNotOptimize(v.as_ptr());
  }
  state.SetItemsProcessed(state.iterations() * COUNT);
}

void BM_StdVectorPushRecords(benchmark::State &state) {
  for (auto _ : state) {
    std::vector<Record24> v;
    for (int64_t i = 0; i < COUNT; ++i) {
      uint64_t x = static_cast<uint64_t>(i);
      v.push_back(Record24{x, x + 1, x + 2});
    }
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * COUNT);
}

BENCHMARK(BM_VelkVecPushBytes);
BENCHMARK(BM_StdVectorPushBytes);
BENCHMARK(BM_VelkVecPushBytesReserved);
BENCHMARK(BM_StdVectorPushBytesReserved);
BENCHMARK(BM_VelkVecPushRecords);
BENCHMARK(BM_StdVectorPushRecords);

} // namespace

BENCHMARK_MAIN();
