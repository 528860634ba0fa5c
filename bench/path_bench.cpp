// Path queries beside std::filesystem::path (libstdc++), on the same typical
// paths in one run: walking the components, parent, extension, join and
// equality. Both sides start from a path built before the loop, so the rows
// time the query alone (libstdc++ splits its components when the path is
// built; this library reads them from the bytes at each query). Every row
// reports its allocations per iteration: the library's through its
// replaceable heap entry points, the peer's through the global operator new,
// both counted here.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>

#include "std/src/path.h"
#include "std/src/sys/alloc/posix/system.h"

namespace {

std::atomic<size_t> ALLOCATIONS{0};

using velk::std::path::Path;
using velk::std::path::PathBuf;
namespace fs = std::filesystem;

constexpr std::string_view PATHS[] = {
    "/usr/local/lib/libvelk.so.0.1",
    "src/../include/./velk/path.h",
    "/home/user/projects/velk/build/native/tests/std_path_test",
    "archive.tar.gz",
};

template <class F> void row(benchmark::State &state, F f) {
  size_t before = ALLOCATIONS.load(std::memory_order_relaxed);
  for (auto _ : state)
    f();
  size_t n = ALLOCATIONS.load(std::memory_order_relaxed) - before;
  state.counters["allocs/iter"] =
      static_cast<double>(n) / static_cast<double>(state.iterations());
}

std::string_view input(benchmark::State &state) {
  return PATHS[static_cast<size_t>(state.range(0))];
}

void BM_velk_components(benchmark::State &state) {
  Path p(input(state));
  row(state, [&] {
    benchmark::DoNotOptimize(p);
    size_t n = 0;
    for (velk::std::path::Component c : p.components()) {
      benchmark::DoNotOptimize(c.name().as_bytes().as_ptr());
      ++n;
    }
    benchmark::DoNotOptimize(n);
  });
}
void BM_std_components(benchmark::State &state) {
  fs::path p(input(state));
  row(state, [&] {
    benchmark::DoNotOptimize(p);
    size_t n = 0;
    for (const fs::path &c : p) {
      benchmark::DoNotOptimize(c.native().data());
      ++n;
    }
    benchmark::DoNotOptimize(n);
  });
}

// From the text: what a caller holding a string pays, the peer's split
// (and its allocations) included.
void BM_velk_components_from_text(benchmark::State &state) {
  std::string_view text = input(state);
  row(state, [&] {
    benchmark::DoNotOptimize(text);
    Path p(text);
    size_t n = 0;
    for (velk::std::path::Component c : p.components()) {
      benchmark::DoNotOptimize(c.name().as_bytes().as_ptr());
      ++n;
    }
    benchmark::DoNotOptimize(n);
  });
}
void BM_std_components_from_text(benchmark::State &state) {
  std::string_view text = input(state);
  row(state, [&] {
    benchmark::DoNotOptimize(text);
    fs::path p(text);
    size_t n = 0;
    for (const fs::path &c : p) {
      benchmark::DoNotOptimize(c.native().data());
      ++n;
    }
    benchmark::DoNotOptimize(n);
  });
}

void BM_velk_parent(benchmark::State &state) {
  Path p(input(state));
  row(state, [&] {
    benchmark::DoNotOptimize(p);
    auto r = p.parent();
    benchmark::DoNotOptimize(r);
  });
}
void BM_std_parent(benchmark::State &state) {
  fs::path p(input(state));
  row(state, [&] {
    benchmark::DoNotOptimize(p);
    fs::path r = p.parent_path();
    benchmark::DoNotOptimize(r);
  });
}

void BM_velk_extension(benchmark::State &state) {
  Path p(input(state));
  row(state, [&] {
    benchmark::DoNotOptimize(p);
    auto r = p.extension();
    benchmark::DoNotOptimize(r);
  });
}
void BM_std_extension(benchmark::State &state) {
  fs::path p(input(state));
  row(state, [&] {
    benchmark::DoNotOptimize(p);
    fs::path r = p.extension();
    benchmark::DoNotOptimize(r);
  });
}

// The one allocation of the joined result is the edit's own.
void BM_velk_join(benchmark::State &state) {
  Path p(input(state));
  Path name("file.txt");
  row(state, [&] {
    benchmark::DoNotOptimize(p);
    PathBuf r = p.join(name);
    benchmark::DoNotOptimize(r);
  });
}
void BM_std_join(benchmark::State &state) {
  fs::path p(input(state));
  fs::path name("file.txt");
  row(state, [&] {
    benchmark::DoNotOptimize(p);
    fs::path r = p / name;
    benchmark::DoNotOptimize(r);
  });
}

// Two spellings of one path: the byte fast path does not apply, so the
// components are compared.
void BM_velk_equal(benchmark::State &state) {
  Path a("/usr/local/lib/libvelk.so");
  Path b("/usr//local/./lib/libvelk.so");
  row(state, [&] {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    bool r = a == b;
    benchmark::DoNotOptimize(r);
  });
}
void BM_std_equal(benchmark::State &state) {
  fs::path a("/usr/local/lib/libvelk.so");
  fs::path b("/usr//local/./lib/libvelk.so");
  row(state, [&] {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    bool r = a.lexically_normal() == b.lexically_normal();
    benchmark::DoNotOptimize(r);
  });
}
// Equality of identical bytes (in two buffers), and std::filesystem's own
// operator== (which compares components without normalising "." away: its
// answer for the spellings above would be false).
void BM_velk_equal_same(benchmark::State &state) {
  std::string copy(input(state));
  Path a(input(state));
  Path b(copy);
  row(state, [&] {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    bool r = a == b;
    benchmark::DoNotOptimize(r);
  });
}
void BM_std_equal_same(benchmark::State &state) {
  fs::path a(input(state));
  fs::path b(input(state));
  row(state, [&] {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    bool r = a == b;
    benchmark::DoNotOptimize(r);
  });
}

void inputs(benchmark::internal::Benchmark *b) {
  for (int i = 0; i < static_cast<int>(std::size(PATHS)); ++i)
    b->Arg(i);
}

BENCHMARK(BM_velk_components)->Apply(inputs);
BENCHMARK(BM_std_components)->Apply(inputs);
BENCHMARK(BM_velk_components_from_text)->Apply(inputs);
BENCHMARK(BM_std_components_from_text)->Apply(inputs);
BENCHMARK(BM_velk_parent)->Apply(inputs);
BENCHMARK(BM_std_parent)->Apply(inputs);
BENCHMARK(BM_velk_extension)->Apply(inputs);
BENCHMARK(BM_std_extension)->Apply(inputs);
BENCHMARK(BM_velk_join)->Apply(inputs);
BENCHMARK(BM_std_join)->Apply(inputs);
BENCHMARK(BM_velk_equal);
BENCHMARK(BM_std_equal);
BENCHMARK(BM_velk_equal_same)->Apply(inputs);
BENCHMARK(BM_std_equal_same)->Apply(inputs);

} // namespace

// The library's heap entry points, counted and forwarded to its default
// allocator.
extern "C" {
void *__velk_alloc(velk::usize size, velk::usize align) {
  ALLOCATIONS.fetch_add(1, std::memory_order_relaxed);
  return __rdl_alloc(size, align);
}
void *__velk_alloc_zeroed(velk::usize size, velk::usize align) {
  ALLOCATIONS.fetch_add(1, std::memory_order_relaxed);
  return __rdl_alloc_zeroed(size, align);
}
void __velk_dealloc(void *ptr, velk::usize size, velk::usize align) {
  __rdl_dealloc(ptr, size, align);
}
void *__velk_realloc(void *ptr, velk::usize old_size, velk::usize align,
                     velk::usize new_size) {
  ALLOCATIONS.fetch_add(1, std::memory_order_relaxed);
  return __rdl_realloc(ptr, old_size, align, new_size);
}
}

// GCC pairs the inlined replacement new with free and warns; the pair is
// this file's own.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void *operator new(size_t size) {
  ALLOCATIONS.fetch_add(1, std::memory_order_relaxed);
  if (void *p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();
