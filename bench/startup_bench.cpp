// The start of a program: spawning and reaping, N times in one run, a
// program started through the runtime whose main returns at once, beside a
// plain C program that does the same, beside that plain program made to load
// the GCC unwinder (which the runtime loads only on its first unwind: what
// every start paid while the shared object needed it) and made to load an
// empty library that needs only the C library, found as libvelk.so is (the
// floor of any second library), and beside the runtime program made to load
// the C++ library as well (what every such program paid while the shared
// object depended on it). The difference between the rows is what loading
// and starting the runtime costs each program. Besides the wall time per
// start, the counter child_cpu reports the processor time the program
// itself used (user and system, from wait4), which a busy machine disturbs
// less.
//
// Two more rows price the first panic: a runtime program that catches two
// panics, whose first loads the unwinder, and the same program linked with
// the unwinder, which it then finds loaded. Each reports the two catches'
// durations through a pipe on its descriptor 3, averaged in the counters
// first_panic_us and second_panic_us.
//
// Arguments LABEL=PATH after the benchmark flags add a row BM_Start/LABEL
// that spawns PATH, so that programs built elsewhere (against an installed
// copy of the library: bench/startup/installed_rows.sh) run in the same
// interleaved run as the rows above.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// The panic durations a timed program reported, summed over the runs.
struct PanicTimes {
  double first_ns = 0;
  double second_ns = 0;
};

// Spawns `path` once per iteration and reaps it; with `panics`, hands it a
// pipe on descriptor 3 and adds the two durations it writes there.
void spawn_and_reap(benchmark::State &state, const char *path,
                    PanicTimes *panics = nullptr) {
  char *const argv[] = {const_cast<char *>(path), nullptr};
  double child_cpu_seconds = 0;
  for (auto _ : state) {
    int pipe_fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (panics != nullptr) {
      if (pipe(pipe_fds) != 0) {
        state.SkipWithError("pipe failed");
        return;
      }
      posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 3);
    }
    pid_t pid;
    const int spawned =
        posix_spawn(&pid, path, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (panics != nullptr)
      close(pipe_fds[1]);
    if (spawned != 0) {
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
    if (panics != nullptr) {
      std::uint64_t times[2] = {0, 0};
      const ssize_t got = read(pipe_fds[0], times, sizeof times);
      close(pipe_fds[0]);
      if (got != static_cast<ssize_t>(sizeof times)) {
        state.SkipWithError("the program did not report its panics");
        return;
      }
      panics->first_ns += static_cast<double>(times[0]);
      panics->second_ns += static_cast<double>(times[1]);
    }
    child_cpu_seconds +=
        static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        1e-6 * static_cast<double>(usage.ru_utime.tv_usec +
                                   usage.ru_stime.tv_usec);
  }
  state.counters["child_cpu"] =
      benchmark::Counter(child_cpu_seconds, benchmark::Counter::kAvgIterations);
  if (panics != nullptr) {
    state.counters["first_panic_us"] = benchmark::Counter(
        panics->first_ns * 1e-3, benchmark::Counter::kAvgIterations);
    state.counters["second_panic_us"] = benchmark::Counter(
        panics->second_ns * 1e-3, benchmark::Counter::kAvgIterations);
  }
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

// The first panic loads the unwinder.
void BM_StartRuntimeFirstPanic(benchmark::State &state) {
  PanicTimes times;
  spawn_and_reap(state, VELK_BENCH_RUNTIME_FIRST_PANIC, &times);
}
BENCHMARK(BM_StartRuntimeFirstPanic)->UseRealTime();

// The same program with the unwinder loaded at start.
void BM_StartRuntimeFirstPanicUnwinderLinked(benchmark::State &state) {
  PanicTimes times;
  spawn_and_reap(state, VELK_BENCH_RUNTIME_FIRST_PANIC_UNWINDER, &times);
}
BENCHMARK(BM_StartRuntimeFirstPanicUnwinderLinked)->UseRealTime();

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
