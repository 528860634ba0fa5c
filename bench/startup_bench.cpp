// The start of a program: spawning and reaping, N times in one run, a
// program started through the runtime whose main returns at once, beside a
// plain C program that does the same, beside that plain program made to load
// the GCC unwinder (which the runtime needs and the plain program does not:
// the floor under the runtime's row) and made to load an empty library that
// needs the unwinder, found as libvelk.so is (the floor of any second
// library), and beside the runtime program made to load the C++ library as
// well (what every such program paid while the shared object depended on
// it). One row is an experiment, labelled as such: the runtime program
// against a copy of the library with the unwinder linked into it. The
// difference between the rows is what loading and starting the runtime
// costs each program. Besides the wall time per start, the counter
// child_cpu reports the processor time the program itself used (user and
// system, from wait4), which a busy machine disturbs less.
//
// Arguments LABEL=PATH after the benchmark flags add a row BM_Start/LABEL
// that spawns PATH, so that programs built elsewhere (against an installed
// copy of the library: bench/startup/installed_rows.sh) run in the same
// interleaved run as the rows above.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

void spawn_and_reap(benchmark::State &state, const char *path) {
  char *const argv[] = {const_cast<char *>(path), nullptr};
  double child_cpu_seconds = 0;
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawn(&pid, path, nullptr, nullptr, argv, environ) != 0) {
      state.SkipWithError("posix_spawn failed");
      return;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      state.SkipWithError("the program did not exit with status 0");
      return;
    }
    child_cpu_seconds +=
        static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        1e-6 * static_cast<double>(usage.ru_utime.tv_usec +
                                   usage.ru_stime.tv_usec);
  }
  state.counters["child_cpu"] =
      benchmark::Counter(child_cpu_seconds, benchmark::Counter::kAvgIterations);
}

void BM_StartPlainC(benchmark::State &state) {
  spawn_and_reap(state, VELK_BENCH_PLAIN_MAIN);
}
BENCHMARK(BM_StartPlainC)->UseRealTime();

void BM_StartPlainCWithUnwinder(benchmark::State &state) {
  spawn_and_reap(state, VELK_BENCH_PLAIN_MAIN_UNWINDER);
}
BENCHMARK(BM_StartPlainCWithUnwinder)->UseRealTime();

void BM_StartPlainCWithEmptyLibrary(benchmark::State &state) {
  spawn_and_reap(state, VELK_BENCH_PLAIN_MAIN_EMPTY_LIBRARY);
}
BENCHMARK(BM_StartPlainCWithEmptyLibrary)->UseRealTime();

void BM_StartRuntime(benchmark::State &state) {
  spawn_and_reap(state, VELK_BENCH_RUNTIME_MAIN);
}
BENCHMARK(BM_StartRuntime)->UseRealTime();

void BM_StartRuntimeWithCxxLibrary(benchmark::State &state) {
  spawn_and_reap(state, VELK_BENCH_RUNTIME_MAIN_CXX);
}
BENCHMARK(BM_StartRuntimeWithCxxLibrary)->UseRealTime();

// Experiment: the runtime with the GCC unwinder linked into its shared
// object, which then needs only the C library.
void BM_StartRuntimeStaticUnwinderExperiment(benchmark::State &state) {
  spawn_and_reap(state, VELK_BENCH_RUNTIME_MAIN_STATIC_UNWINDER);
}
BENCHMARK(BM_StartRuntimeStaticUnwinderExperiment)->UseRealTime();

// Registers a row for each LABEL=PATH argument; false on any other argument.
bool register_extra_rows(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    const char *eq = std::strchr(argv[i], '=');
    if (eq == nullptr || eq == argv[i] || eq[1] == '\0') {
      std::fprintf(stderr, "startup_bench: expected LABEL=PATH, got %s\n",
                   argv[i]);
      return false;
    }
    const std::string name =
        "BM_Start/" +
        std::string(argv[i], static_cast<std::size_t>(eq - argv[i]));
    const std::string path = eq + 1;
    benchmark::RegisterBenchmark(name.c_str(), [path](benchmark::State &state) {
      spawn_and_reap(state, path.c_str());
    })->UseRealTime();
  }
  return true;
}

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (!register_extra_rows(argc, argv))
    return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
