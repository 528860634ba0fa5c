// Printing short formatted lines to /dev/null: println (standard output is
// line-buffered, one write per line) beside printf and fmt::print on a
// line-buffered FILE; the same lines through the locked standard output
// wrapped in a BufWriter beside printf and fmt::print on a block-buffered
// FILE; lines of padded fields through a BufWriter beside the same; and
// 10^7 small writes into a BufWriter beside fwrite and fwrite_unlocked on a
// FILE; and reading 10^6 such lines from a file through
// BufReader::read_line beside getline(3) on a FILE with a buffer of the
// same size.
// Every row also counts the write system calls of its thread ("writes",
// per iteration), from /proc/thread-self/io.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#if VELK_BENCH_HAVE_FMT
#include <fmt/format.h>
#endif

#include "alloc/src/string.h"
#include "std/src/io/buffered/bufreader.h"
#include "std/src/io/buffered/bufwriter.h"
#include "std/src/io/stdio/print.h"
#include "std/src/io/stdio/stdio.h"
#include "std/src/sys/fd/posix/file_desc.h"

namespace {

namespace io = velk::std::io;

constexpr benchmark::IterationCount LINES = 1000000;
constexpr benchmark::IterationCount SMALL_WRITES = 10000000;

// The write system calls the calling thread has made.
long long write_calls() {
  FILE *f = std::fopen("/proc/thread-self/io", "r");
  if (f == nullptr)
    return -1;
  char key[64];
  long long value = -1, found = -1;
  while (std::fscanf(f, "%63[^:]: %lld\n", key, &value) == 2)
    if (std::string(key) == "syscw")
      found = value;
  std::fclose(f);
  return found;
}

// Counts the writes of one benchmark run.
class WriteCounter {
public:
  explicit WriteCounter(benchmark::State &s) : state(s), start(write_calls()) {}
  ~WriteCounter() {
    state.counters["writes"] =
        benchmark::Counter(static_cast<double>(write_calls() - start),
                           benchmark::Counter::kAvgIterations);
  }

private:
  benchmark::State &state;
  long long start;
};

// Points descriptor 1 at /dev/null while the benchmark runs, so that the
// library's standard output writes there; the reporter's output, written
// after the run, still reaches the terminal.
class StdoutToDevNull {
public:
  StdoutToDevNull() : saved(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~StdoutToDevNull() {
    (void)io::stdout().flush();
    dup2(saved, STDOUT_FILENO);
    close(saved);
  }

private:
  int saved;
};

// A FILE on /dev/null with the given buffering.
FILE *null_file(int mode) {
  FILE *f = std::fopen("/dev/null", "w");
  std::setvbuf(f, nullptr, mode, BUFSIZ);
  return f;
}

// The line every printing row prints, through the C library and {fmt}.
void printf_line(FILE *f, int i) {
  std::fprintf(f, "line %d of %d: %s\n", i, 1000000, "text");
}
#if VELK_BENCH_HAVE_FMT
void fmt_line(FILE *f, int i) {
  fmt::print(f, "line {} of {}: {}\n", i, 1000000, "text");
}
#endif

// One printing row on a FILE: `PrintLine` once per iteration into a FILE
// on /dev/null with the buffering `mode`, flushed before the count ends.
template <void (*PrintLine)(FILE *, int)>
void print_into_null_file(benchmark::State &state, int mode) {
  FILE *f = null_file(mode);
  {
    WriteCounter count(state);
    int i = 0;
    for (auto _ : state)
      PrintLine(f, ++i);
    std::fflush(f);
  }
  std::fclose(f);
}

void BM_Println(benchmark::State &state) {
  StdoutToDevNull redirect;
  WriteCounter count(state);
  int i = 0;
  for (auto _ : state)
    velk::println<"line {} of {}: {}">(++i, 1000000, "text");
}
BENCHMARK(BM_Println)->Iterations(LINES);

void BM_PrintfLineBuffered(benchmark::State &state) {
  print_into_null_file<printf_line>(state, _IOLBF);
}
BENCHMARK(BM_PrintfLineBuffered)->Iterations(LINES);

#if VELK_BENCH_HAVE_FMT
void BM_FmtPrintLineBuffered(benchmark::State &state) {
  print_into_null_file<fmt_line>(state, _IOLBF);
}
BENCHMARK(BM_FmtPrintLineBuffered)->Iterations(LINES);
#endif

// The floor of the line-buffered rows: one write system call of a line of
// the same length to /dev/null, nothing formatted.
void BM_WriteLineSyscall(benchmark::State &state) {
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  WriteCounter count(state);
  constexpr char LINE[] = "line 500000 of 1000000: text\n";
  for (auto _ : state)
    benchmark::DoNotOptimize(write(null, LINE, sizeof LINE - 1));
  close(null);
}
BENCHMARK(BM_WriteLineSyscall)->Iterations(LINES);

// What println pays for standard output's lock: taking and releasing it,
// nothing written. A FILE of a process that never started a thread is not
// locked by the C library at all.
void BM_StdoutLockRelease(benchmark::State &state) {
  WriteCounter count(state);
  for (auto _ : state) {
    io::stdio::StdoutLock lock = io::stdout().lock();
    benchmark::DoNotOptimize(&lock);
  }
}
BENCHMARK(BM_StdoutLockRelease)->Iterations(SMALL_WRITES);

void BM_LockedStdoutBufWriter(benchmark::State &state) {
  StdoutToDevNull redirect;
  WriteCounter count(state);
  io::BufWriter<io::stdio::StdoutLock> out(io::stdout().lock());
  int i = 0;
  for (auto _ : state)
    (void)io::write_fmt<"line {} of {}: {}\n">(out, ++i, 1000000, "text");
  (void)out.flush();
}
BENCHMARK(BM_LockedStdoutBufWriter)->Iterations(LINES);

void BM_PrintfBlockBuffered(benchmark::State &state) {
  print_into_null_file<printf_line>(state, _IOFBF);
}
BENCHMARK(BM_PrintfBlockBuffered)->Iterations(LINES);

#if VELK_BENCH_HAVE_FMT
void BM_FmtPrintBlockBuffered(benchmark::State &state) {
  print_into_null_file<fmt_line>(state, _IOFBF);
}
BENCHMARK(BM_FmtPrintBlockBuffered)->Iterations(LINES);
#endif

// Padded fields, through a BufWriter on /dev/null beside block-buffered
// fprintf and fmt::print.
void BM_BufWriterPaddedFields(benchmark::State &state) {
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  WriteCounter count(state);
  io::BufWriter<velk::std::sys::fd::posix::FileDesc> out(
      velk::std::sys::fd::posix::FileDesc::from_raw_fd(null));
  int i = 0;
  for (auto _ : state)
    (void)io::write_fmt<"{:>8}|{:<6}|{:>12}\n">(out, ++i, "ab", "text");
  (void)out.flush();
}
BENCHMARK(BM_BufWriterPaddedFields)->Iterations(LINES);

void BM_PrintfPaddedFields(benchmark::State &state) {
  FILE *f = null_file(_IOFBF);
  {
    WriteCounter count(state);
    int i = 0;
    for (auto _ : state)
      std::fprintf(f, "%8d|%-6s|%12s\n", ++i, "ab", "text");
    std::fflush(f);
  }
  std::fclose(f);
}
BENCHMARK(BM_PrintfPaddedFields)->Iterations(LINES);

#if VELK_BENCH_HAVE_FMT
void BM_FmtPrintPaddedFields(benchmark::State &state) {
  FILE *f = null_file(_IOFBF);
  {
    WriteCounter count(state);
    int i = 0;
    for (auto _ : state)
      fmt::print(f, "{:>8}|{:<6}|{:>12}\n", ++i, "ab", "text");
    std::fflush(f);
  }
  std::fclose(f);
}
BENCHMARK(BM_FmtPrintPaddedFields)->Iterations(LINES);
#endif

constexpr char RECORD[] = "0123456789ab"; // 12 bytes a write

void BM_BufWriterSmallWrites(benchmark::State &state) {
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  WriteCounter count(state);
  io::BufWriter<velk::std::sys::fd::posix::FileDesc> out(
      velk::std::sys::fd::posix::FileDesc::from_raw_fd(null));
  const velk::Slice<const velk::u8> record(
      reinterpret_cast<const velk::u8 *>(RECORD), sizeof RECORD - 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(out.write_all(record));
  (void)out.flush();
}
BENCHMARK(BM_BufWriterSmallWrites)->Iterations(SMALL_WRITES);

void BM_FwriteSmallWrites(benchmark::State &state) {
  FILE *f = null_file(_IOFBF);
  {
    WriteCounter count(state);
    for (auto _ : state)
      benchmark::DoNotOptimize(std::fwrite(RECORD, 1, sizeof RECORD - 1, f));
    std::fflush(f);
  }
  std::fclose(f);
}
BENCHMARK(BM_FwriteSmallWrites)->Iterations(SMALL_WRITES);

// The same without the FILE's lock, which plain fwrite takes on every call
// and a BufWriter, owned by one thread, does not need.
void BM_FwriteUnlockedSmallWrites(benchmark::State &state) {
  FILE *f = null_file(_IOFBF);
  {
    WriteCounter count(state);
    for (auto _ : state)
      benchmark::DoNotOptimize(
          fwrite_unlocked(RECORD, 1, sizeof RECORD - 1, f));
    std::fflush(f);
  }
  std::fclose(f);
}
BENCHMARK(BM_FwriteUnlockedSmallWrites)->Iterations(SMALL_WRITES);

// A file of LINES lines "line {i} of 1000000: text\n" (28 to 35 bytes),
// already unlinked, made on first use (by the reading rows' setup, so that
// making it is not part of a row); each reading row reads it from the
// start through a descriptor of its own.
int lines_file() {
  static const int fd = [] {
    char path[] = "/tmp/stdio_bench_lines_XXXXXX";
    const int made = mkstemp(path);
    if (made < 0)
      return -1;
    unlink(path);
    FILE *f = fdopen(dup(made), "w");
    for (benchmark::IterationCount i = 1; i <= LINES; ++i)
      std::fprintf(f, "line %lld of %d: %s\n", static_cast<long long>(i),
                   1000000, "text");
    std::fclose(f);
    return made;
  }();
  return fd;
}

void make_lines_file(const benchmark::State &) { (void)lines_file(); }

// A descriptor of the lines file open at its start.
int lines_from_start() {
  const int fd = dup(lines_file());
  lseek(fd, 0, SEEK_SET);
  return fd;
}

void BM_BufReaderReadLine(benchmark::State &state) {
  io::BufReader<velk::std::sys::fd::posix::FileDesc> in(
      velk::std::sys::fd::posix::FileDesc::from_raw_fd(lines_from_start()));
  velk::alloc::string::String line;
  WriteCounter count(state);
  for (auto _ : state) {
    line.clear();
    benchmark::DoNotOptimize(in.read_line(line));
  }
  if (line.is_empty())
    state.SkipWithError("the file ended early");
}
BENCHMARK(BM_BufReaderReadLine)->Setup(make_lines_file)->Iterations(LINES);

void BM_GetlineReadLine(benchmark::State &state) {
  FILE *f = fdopen(lines_from_start(), "r");
  std::setvbuf(f, nullptr, _IOFBF, io::DEFAULT_BUF_SIZE);
  char *line = nullptr;
  size_t cap = 0;
  ssize_t n = 0;
  {
    WriteCounter count(state);
    for (auto _ : state)
      benchmark::DoNotOptimize(n = getline(&line, &cap, f));
  }
  if (n <= 0)
    state.SkipWithError("the file ended early");
  std::free(line);
  std::fclose(f);
}
BENCHMARK(BM_GetlineReadLine)->Setup(make_lines_file)->Iterations(LINES);

} // namespace

BENCHMARK_MAIN();
