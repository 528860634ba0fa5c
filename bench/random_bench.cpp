// Random bytes: the library's default source against the getrandom system
// call made directly with the same (blocking) flags, for a hash-map-key
// sized request and a bulk one.
#include <benchmark/benchmark.h>

#include <sys/random.h>

#include <vector>

#include "std/src/random/default_source.h"

namespace {

void BM_DefaultRandomSource(benchmark::State &state) {
  std::vector<velk::u8> buf(static_cast<size_t>(state.range(0)));
  velk::std::random::DefaultRandomSource source;
  for (auto _ : state) {
    source.fill_bytes(velk::Slice<velk::u8>(buf.data(), buf.size()));
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_GetrandomDirect(benchmark::State &state) {
  std::vector<unsigned char> buf(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    size_t done = 0;
    while (done < buf.size()) {
      ssize_t n = getrandom(buf.data() + done, buf.size() - done, 0);
      if (n > 0)
        done += static_cast<size_t>(n);
    }
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_DefaultRandomSource)->Arg(16)->Arg(1 << 20);
BENCHMARK(BM_GetrandomDirect)->Arg(16)->Arg(1 << 20);

} // namespace

BENCHMARK_MAIN();
