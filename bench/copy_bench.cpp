// io::copy of a 256 MiB file to another file and into a pipe, beside a
// plain read/write loop with an 8192-byte buffer, counting the system calls
// the copying thread makes.
//
// The program defines read, write, copy_file_range, sendfile64, splice and
// statx itself: the library's calls to them bind to these definitions, which
// count (on the copying thread only) and make the system call. The file
// lives in /tmp and is removed at exit.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "std/src/io/copy.h"
#include "std/src/io/pipe.h"
#include "std/src/sys/fd/posix/file_desc.h"

namespace {

// Measures copying a 256 MiB file in time, throughput and system calls. `run` opens the
// descriptors with the clock stopped, zeroes `calls`, sets `counting` and passes the descriptors
// to a body that copies and returns the number of bytes. Reads, writes and the like land in the
// wrappers defined here, which use `raw6` to enter the kernel and `count_call` to keep the tally.
// Both variables are per thread, so a thread that drains a pipe leaves the tally alone.
// `open_source` must run before `open_dest`, which derives its path from the source's.
thread_local bool counting = false;
thread_local long calls = 0;

// Failed calls count as well, since the tally is raised before the result is looked at. A negative
// result is turned back into the libc convention: -4 sets errno to 4 and returns -1.
long count_call(long r) {
  if (counting)
    ++calls;
  if (r < 0) {
    errno = static_cast<int>(-r);
    return -1;
  }
  return r;
}

} // namespace

// Raw system calls without errno, so that a failure comes back as -errno.
static long raw6(long nr, long a, long b, long c, long d, long e, long f) {
  // Goes through syscall() because calling read or write by name would land in the definitions
  // below and recurse without end.
  long r = ::syscall(nr, a, b, c, d, e, f);
  return r == -1 ? -errno : r;
}

// C linkage gives the function the plain symbol name that callers of read refer to; without it the
// definition would be an unrelated C++ function.
extern "C" ssize_t read(int fd, void *buf, size_t n) {
  return count_call(raw6(SYS_read, fd, reinterpret_cast<long>(buf),
                         static_cast<long>(n), 0, 0, 0));
}
extern "C" ssize_t write(int fd, const void *buf, size_t n) {
  return count_call(raw6(SYS_write, fd, reinterpret_cast<long>(buf),
                         static_cast<long>(n), 0, 0, 0));
}
extern "C" ssize_t copy_file_range(int in, off64_t *ioff, int out,
                                   off64_t *ooff, size_t n, unsigned flags) {
  return count_call(raw6(SYS_copy_file_range, in, reinterpret_cast<long>(ioff),
                         out, reinterpret_cast<long>(ooff),
                         static_cast<long>(n), flags));
}
// The output descriptor comes first in this call, whereas copy_file_range and splice take the
// input first.
extern "C" ssize_t sendfile64(int out, int in, off64_t *off, size_t n) {
  return count_call(raw6(SYS_sendfile, out, in, reinterpret_cast<long>(off),
                         static_cast<long>(n), 0, 0));
}
extern "C" int statx(int dirfd, const char *path, int flags, unsigned mask,
                     struct statx *buf) {
  return static_cast<int>(
      count_call(raw6(SYS_statx, dirfd, reinterpret_cast<long>(path), flags,
                      mask, reinterpret_cast<long>(buf), 0)));
}
extern "C" ssize_t splice(int in, off64_t *ioff, int out, off64_t *ooff,
                          size_t n, unsigned flags) {
  return count_call(raw6(SYS_splice, in, reinterpret_cast<long>(ioff), out,
                         reinterpret_cast<long>(ooff), static_cast<long>(n),
                         flags));
}

namespace {

namespace io = velk::std::io;
using velk::std::sys::fd::posix::FileDesc;

constexpr size_t FILE_SIZE = size_t{256} << 20;

std::string &source_path() {
  static std::string path;
  return path;
}

// The 256 MiB source, made once and removed at exit.
int open_source() {
  if (source_path().empty()) {
    char tmpl[] = "/tmp/velk_copy_bench_XXXXXX";
    int fd = ::mkstemp(tmpl);
    if (fd < 0)
      std::abort();
    source_path() = tmpl;
    // `source_path()` built its static string before this handler is registered. Exit work runs in
    // reverse order, so the handler still finds the string alive.
    std::atexit([] { ::unlink(source_path().c_str()); });
    std::vector<char> chunk(1 << 20);
    // The product alone would repeat every 256 bytes; the added quotient shifts the pattern by one
    // every 4099 bytes.
    for (size_t i = 0; i < chunk.size(); ++i)
      chunk[i] = static_cast<char>(i * 131 + i / 4099);
    // Chunks of 1 MiB make 256 rounds. These writes go through the counting wrapper too, but
    // `counting` is still false here.
    for (size_t done = 0; done < FILE_SIZE; done += chunk.size())
      if (::write(fd, chunk.data(), chunk.size()) !=
          static_cast<ssize_t>(chunk.size()))
        std::abort();
    ::close(fd);
  }
  // A new descriptor per call starts at offset 0, so every iteration copies the whole file.
  return ::open(source_path().c_str(), O_RDONLY | O_CLOEXEC);
}

int open_dest() {
  std::string path = source_path() + ".dst";
  // The name is removed as soon as the file is open. The data lives on until the last descriptor
  // closes, so nothing is left in /tmp and the next iteration starts with an empty file.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ::unlink(path.c_str());
  return fd;
}

// With full transfers this takes 32768 reads, as many writes and a last read that returns 0: 65537
// calls. A read error also ends the loop, and `run` notices it by the total falling short.
size_t read_write_loop(int in, int out) {
  char buf[8192];
  size_t total = 0;
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return total;
    // A write may accept only part of the buffer: after 3000 of 8192 bytes the next one offers the
    // remaining 5192.
    for (ssize_t off = 0; off < n;) {
      ssize_t w = ::write(out, buf + off, static_cast<size_t>(n - off));
      if (w < 0 && errno == EINTR)
        continue;
      if (w <= 0)
        std::abort();
      off += w;
    }
    total += static_cast<size_t>(n);
  }
}

template <class Body> void run(benchmark::State &state, Body body) {
  long syscalls = 0;
  for (auto _ : state) {
    state.PauseTiming();
    int in = open_source();
    int out = open_dest();
    state.ResumeTiming();
    // Reset after the opening, so that only what the body does on this thread is counted.
    calls = 0;
    counting = true;
    size_t n = body(in, out);
    counting = false;
    syscalls += calls;
    if (n != FILE_SIZE)
      state.SkipWithError("short copy");
    state.PauseTiming();
    ::close(in);
    ::close(out);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(FILE_SIZE));
  // The sum over all iterations is divided by their number: three passes of 65537 calls add up to
  // 196611 and are reported as 65537.
  state.counters["syscalls"] = benchmark::Counter(
      static_cast<double>(syscalls), benchmark::Counter::kAvgIterations);
}

// Both descriptors are given back with `into_raw_fd`, because `run` still owns and closes them. A
// failed copy returns 0, which `run` reports as a short copy.
size_t velk_copy(int in, int out) {
  FileDesc src = FileDesc::from_raw_fd(in);
  FileDesc dst = FileDesc::from_raw_fd(out);
  auto n = io::copy(src, dst);
  (void)src.into_raw_fd();
  (void)dst.into_raw_fd();
  return n.is_ok() ? static_cast<size_t>(n.value_ref()) : 0;
}

void BM_CopyFileToFile_velk_io_copy(benchmark::State &state) {
  run(state, velk_copy);
}
void BM_CopyFileToFile_read_write_8192(benchmark::State &state) {
  run(state, read_write_loop);
}

// Into a pipe that a second thread drains into /dev/null with splice (its
// calls are not counted: it is not the copying thread). `body` owns the
// pipe's write end and closes it when done.
template <class Body> size_t into_pipe(int in, Body body) {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0)
    std::abort();
  // The drain must already be running when the body writes: a pipe holds far less than 256 MiB,
  // and a writer with no reader at work would block for good.
  std::thread drain([r = p[0]] {
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    char buf[65536];
    for (;;) {
      ssize_t n = ::splice(r, nullptr, null, nullptr, 1 << 20, 0);
      // Where splice refuses this pair of descriptors, the data is read into a buffer and dropped
      // instead. The wrapper sets errno for the calling thread, so the test works here too.
      if (n < 0 && errno == EINVAL)
        n = ::read(r, buf, sizeof buf);
      if (n <= 0)
        break;
    }
    ::close(null);
    ::close(r);
  });
  size_t n = body(in, p[1]);
  // The drain ends when it sees end of input, which needs the body to have closed the write end;
  // otherwise this join would wait forever. The wait is part of the measured time.
  drain.join();
  return n;
}

void BM_CopyFileToPipe_velk_io_copy(benchmark::State &state) {
  run(state, [](int in, int out) {
    ::close(out);
    return into_pipe(in, [](int i, int pw) {
      FileDesc src = FileDesc::from_raw_fd(i);
      // `w` is not released as `src` is: it keeps the write end, whose closing lets the drain
      // finish.
      io::PipeWriter w = io::PipeWriter::from_raw_fd(pw);
      auto n = io::copy(src, w);
      (void)src.into_raw_fd();
      return n.is_ok() ? static_cast<size_t>(n.value_ref()) : size_t{0};
    });
  });
}
void BM_CopyFileToPipe_read_write_8192(benchmark::State &state) {
  run(state, [](int in, int out) {
    ::close(out);
    return into_pipe(in, [](int i, int pw) {
      // The loop works on bare descriptors and closes neither, so the write end is closed by hand
      // right after it.
      size_t n = read_write_loop(i, pw);
      ::close(pw);
      return n;
    });
  });
}

BENCHMARK(BM_CopyFileToFile_velk_io_copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFileToFile_read_write_8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFileToPipe_velk_io_copy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFileToPipe_read_write_8192)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
