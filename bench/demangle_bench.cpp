// Demangling side by side with the C++ runtime's __cxa_demangle: a corpus
// of legacy and version-0 names (of the lengths real backtraces show)
// rendered in the plain and the short form into a reused buffer, and C++
// names of similar length through __cxa_demangle with a reused buffer. The
// schemes differ, so the comparison is the cost per byte of output
// (bytes_per_second counts output bytes).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <string>
#include <vector>

#include "core/src/demangle/demangle.h"

namespace {

const char *const LEGACY[] = {
    "_ZN4core3fmt5write17h05af221e174051e9E",
    "_ZN3std2rt10lang_start28_$u7b$$u7b$closure$u7d$$u7d$17h6b2a4bb1a1f3e0c2E",
    "_ZN5alloc7raw_vec19RawVec$LT$T$C$A$GT$7reserve21do_reserve_and_"
    "handle17h1c0d9bb5c0b3f1a2E",
    "_ZN81_$LT$core..str..pattern..CharSearcher$u20$as$u20$core..str.."
    "pattern..Searcher$GT$10next_match17h3f4e5d6c7b8a9012E",
    "_ZN3std9panicking11begin_panic28_$u7b$$u7b$closure$u7d$$u7d$"
    "17h7a9c1e3f5b7d9e1fE.llvm.12345678",
};

const char *const V0[] = {
    "_RNvNtCs1234_4core3fmt5write",
    "_RNCNvNtCs1234_3std2rt10lang_start0B5_",
    "_RNvMs_NtCs1234_5alloc7raw_vecINtB4_6RawVecppE7reserveCsabc_5alloc",
    "_RNvXs0_NtNtCs1234_4core3str7patternNtB5_12CharSearcherNtB5_"
    "8Searcher10next_match",
    "_RINvNtCs1234_4core3ptr13drop_in_placeINtNtCs5678_5alloc3vec3VecTNtNtB4_"
    "6string6StringhEEEB4_",
};

const char *const CXX[] = {
    "_ZN4core3fmt5writeERNS0_9FormatterE",
    "_ZNSt6vectorIiSaIiEE17_M_realloc_insertIJRKiEEEvN9__gnu_cxx17__normal_"
    "iteratorIPiS1_EEDpOT_",
    "_ZN5alloc7raw_vec6RawVecIhNS_6GlobalEE7reserveEmm",
    "_ZNK4core3str7pattern12CharSearcher10next_matchERKNS1_8SearcherE",
    "_ZNSt8_Rb_treeIiSt4pairIKiiESt10_Select1stIS2_ESt4lessIiESaIS2_EE8_M_"
    "eraseEPSt13_Rb_tree_nodeIS2_E",
};

// Collects into a buffer that keeps its capacity between names.
struct BufferSink {
  std::string out;
  velk::core::fmt::Result write_str(velk::Str s) {
    out.append(s.as_ptr(), s.len());
    return velk::Ok();
  }
};

template <size_t N>
void render_all(benchmark::State &state, const char *const (&names)[N],
                bool alternate) {
  BufferSink sink;
  sink.out.reserve(4096);
  velk::core::fmt::FormattingOptions opts;
  opts.alternate(alternate);
  size_t bytes = 0;
  for (auto _ : state) {
    for (const char *name : names) {
      sink.out.clear();
      velk::core::demangle::Demangle d =
          velk::core::demangle::demangle(velk::Str(name, std::strlen(name)));
      velk::core::fmt::Formatter f(velk::core::fmt::Write::from(sink), opts);
      (void)velk::core::fmt::Display<velk::core::demangle::Demangle>::fmt(d, f);
      bytes += sink.out.size();
      benchmark::DoNotOptimize(sink.out.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * N));
}

void BM_demangle_legacy_plain(benchmark::State &s) {
  render_all(s, LEGACY, false);
}
void BM_demangle_legacy_alternate(benchmark::State &s) {
  render_all(s, LEGACY, true);
}
void BM_demangle_v0_plain(benchmark::State &s) { render_all(s, V0, false); }
void BM_demangle_v0_alternate(benchmark::State &s) { render_all(s, V0, true); }

void BM_cxa_demangle(benchmark::State &state) {
  size_t cap = 4096;
  char *buf = static_cast<char *>(std::malloc(cap));
  size_t bytes = 0;
  for (auto _ : state) {
    for (const char *name : CXX) {
      int status = 0;
      size_t len = cap;
      char *out = abi::__cxa_demangle(name, buf, &len, &status);
      if (out != nullptr) {
        buf = out;
        cap = len > cap ? len : cap;
        bytes += std::strlen(out);
      }
      benchmark::DoNotOptimize(out);
    }
  }
  std::free(buf);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.SetItemsProcessed(
      static_cast<int64_t>(state.iterations() * (sizeof CXX / sizeof *CXX)));
}

BENCHMARK(BM_demangle_legacy_plain);
BENCHMARK(BM_demangle_legacy_alternate);
BENCHMARK(BM_demangle_v0_plain);
BENCHMARK(BM_demangle_v0_alternate);
BENCHMARK(BM_cxa_demangle);

} // namespace

BENCHMARK_MAIN();
