// The start of a program: spawning and reaping, N times in one run, a
// program started through the runtime whose main returns at once, beside a
// plain C program that does the same, beside that plain program made to load
// the GCC unwinder (which the runtime needs and the plain program does not:
// the floor under the runtime's row), and beside the runtime program made
// to load the C++ library as well (what every such program paid while the
// shared object depended on it). The difference between the rows is what
// loading and starting the runtime costs each program. Besides the wall
// time per start, the counter child_cpu reports the processor time the
// program itself used (user and system, from wait4), which a busy machine
// disturbs less.
#include <benchmark/benchmark.h>

#include <spawn.h>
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

void BM_StartRuntime(benchmark::State &state) {
  spawn_and_reap(state, VELK_BENCH_RUNTIME_MAIN);
}
BENCHMARK(BM_StartRuntime)->UseRealTime();

void BM_StartRuntimeWithCxxLibrary(benchmark::State &state) {
  spawn_and_reap(state, VELK_BENCH_RUNTIME_MAIN_CXX);
}
BENCHMARK(BM_StartRuntimeWithCxxLibrary)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
