// The NUL search of the C-string types beside glibc's strlen and memchr, on
// strings of 16 bytes, 256 bytes and 64 KiB whose only NUL is the last
// byte: CStr::from_bytes_until_nul (the two-words-per-step search over a
// view), CStr::from_ptr (an aligned word loop with no bound), and the
// library's vector byte search as the ceiling of a bounded search.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "core/src/ffi/c_str.h"
#include "core/src/slice/memchr.h"

namespace {

using velk::CStr;
using velk::Slice;
using velk::u8;

// `len` letters and a NUL, starting one byte past an aligned address so
// that every search has an unaligned head.
struct Text {
  explicit Text(size_t len) : storage(len + 2, 'x') { storage[len + 1] = '\0'; }
  const char *ptr() const { return storage.data() + 1; }
  size_t with_nul() const { return storage.size() - 1; }
  Slice<const u8> bytes() const {
    return Slice<const u8>(reinterpret_cast<const u8 *>(ptr()), with_nul());
  }
  std::string storage;
};

// One row: `search` gets the text's pointer and its view with the NUL,
// both hidden from the optimiser so that neither the search nor its input
// is hoisted out of the loop.
template <class Search> void row(benchmark::State &state, Search search) {
  Text t(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    const char *p = t.ptr();
    Slice<const u8> b = t.bytes();
    benchmark::DoNotOptimize(p);
    benchmark::DoNotOptimize(b);
    auto r = search(p, b);
    benchmark::DoNotOptimize(r);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_from_bytes_until_nul(benchmark::State &state) {
  row(state, [](const char *, Slice<const u8> b) {
    return CStr::from_bytes_until_nul(b);
  });
}
void BM_from_ptr(benchmark::State &state) {
  row(state, [](const char *p, Slice<const u8>) { return CStr::from_ptr(p); });
}
void BM_velk_memchr(benchmark::State &state) {
  row(state, [](const char *, Slice<const u8> b) {
    return velk::core::slice::memchr::memchr(0, b);
  });
}
void BM_strlen(benchmark::State &state) {
  row(state, [](const char *p, Slice<const u8>) { return std::strlen(p); });
}
void BM_memchr(benchmark::State &state) {
  row(state, [](const char *p, Slice<const u8> b) {
    return std::memchr(p, 0, b.len());
  });
}

void sizes(benchmark::internal::Benchmark *b) {
  b->Arg(16)->Arg(256)->Arg(64 << 10);
}

BENCHMARK(BM_from_bytes_until_nul)->Apply(sizes);
BENCHMARK(BM_from_ptr)->Apply(sizes);
BENCHMARK(BM_velk_memchr)->Apply(sizes);
BENCHMARK(BM_strlen)->Apply(sizes);
BENCHMARK(BM_memchr)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
