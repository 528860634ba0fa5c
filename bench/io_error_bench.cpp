// The text of an OS error into a new owned string: io::Error's Display
// beside strerror_r and snprintf into a buffer, then std::string. Each
// iteration renders the errors of numbers 1 to 40 once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "alloc/src/fmt.h"
#include "std/src/io/error.h"

namespace {

constexpr int FIRST_CODE = 1;
constexpr int LAST_CODE = 40;
constexpr int CODES = LAST_CODE - FIRST_CODE + 1;

void BM_OsErrorDisplay_Velk(benchmark::State &state) {
  for (auto _ : state) {
    for (int code = FIRST_CODE; code <= LAST_CODE; ++code) {
      velk::std::io::Error e = velk::std::io::Error::from_raw_os_error(code);
      velk::String s = velk::format<"{}">(e);
      benchmark::DoNotOptimize(s.as_ptr());
    }
  }
  state.SetItemsProcessed(state.iterations() * CODES);
}
BENCHMARK(BM_OsErrorDisplay_Velk);

// The C library's own text, as a C++ program gets it (the GNU strerror_r,
// which returns its static text without copying when it has one), then the
// whole line with snprintf.
void BM_OsErrorDisplay_StrerrorSnprintf(benchmark::State &state) {
  for (auto _ : state) {
    for (int code = FIRST_CODE; code <= LAST_CODE; ++code) {
      char text[128];
      const char *msg = strerror_r(code, text, sizeof text);
      char line[192];
      int n = std::snprintf(line, sizeof line, "%s (os error %d)", msg, code);
      std::string s(line, static_cast<size_t>(n));
      benchmark::DoNotOptimize(s.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * CODES);
}
BENCHMARK(BM_OsErrorDisplay_StrerrorSnprintf);

} // namespace

BENCHMARK_MAIN();
