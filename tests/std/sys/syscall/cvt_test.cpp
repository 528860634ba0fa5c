// The system-call conventions: -1 becomes the errno error, restartable calls
// retry on EINTR and nothing else.
#include "std/src/sys/syscall/posix/cvt.h"
#include "std/src/sys/syscall/posix/fd.h"

#include "tests/std/io/render.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

namespace posix = velk::std::sys::syscall::posix;
using velk::std::io::ErrorKind;

TEST(Cvt, SuccessPassesTheValueThrough) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  velk::std::io::Result<ssize_t> n = posix::cvt(write(fds[1], "abc", 3));
  ASSERT_TRUE(n.is_ok());
  EXPECT_EQ(n.value_ref(), 3);
  velk::std::io::Result<int> closed = posix::cvt(close(fds[0]));
  ASSERT_TRUE(closed.is_ok());
  EXPECT_EQ(closed.value_ref(), 0);
  close(fds[1]);
}

TEST(Cvt, MinusOneBecomesTheErrnoError) {
  char byte;
  velk::std::io::Result<ssize_t> r = posix::cvt(read(-1, &byte, 1));
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(r.error_ref().raw_os_error(), io_test::os_code(EBADF));
  EXPECT_EQ(r.error_ref().kind(), ErrorKind::Uncategorized);

  velk::std::io::Result<int> c = posix::cvt(close(-1));
  ASSERT_TRUE(c.is_err());
  EXPECT_EQ(c.error_ref().raw_os_error(), io_test::os_code(EBADF));
}

TEST(Cvt, OtherNegativeValuesAreNotErrors) {
  velk::std::io::Result<long> r = posix::cvt(-2L);
  ASSERT_TRUE(r.is_ok());
  EXPECT_EQ(r.value_ref(), -2L);
}

// A call that fails with `errno_value` `failures` times, then returns 7.
struct FakeCall {
  int failures;
  int errno_value;
  int calls = 0;
  velk::std::io::Result<int> operator()() {
    ++calls;
    if (calls <= failures) {
      errno = errno_value;
      return posix::cvt(-1);
    }
    return posix::cvt(7);
  }
};

TEST(RetryOnInterrupt, RetriesWhileInterrupted) {
  for (int failures : {0, 1, 5, 1000}) {
    SCOPED_TRACE(failures);
    FakeCall call{failures, EINTR};
    velk::std::io::Result<int> r = posix::retry_on_interrupt(call);
    ASSERT_TRUE(r.is_ok());
    EXPECT_EQ(r.value_ref(), 7);
    EXPECT_EQ(call.calls, failures + 1);
  }
}

TEST(RetryOnInterrupt, OtherErrorsEndTheCallAtOnce) {
  for (int code : {EAGAIN, EBADF, EINVAL, 0}) {
    SCOPED_TRACE(code);
    FakeCall call{3, code};
    velk::std::io::Result<int> r = posix::retry_on_interrupt(call);
    ASSERT_TRUE(r.is_err());
    EXPECT_EQ(r.error_ref().raw_os_error(), io_test::os_code(code));
    EXPECT_EQ(call.calls, 1);
  }
}

std::atomic<int> g_signals{0};

void count_signal(int) { g_signals.fetch_add(1, std::memory_order_relaxed); }

TEST(RetryOnInterrupt, RetriesABlockingReadInterruptedByASignal) {
  // Installed without SA_RESTART, so the kernel fails the read with EINTR
  // instead of restarting it.
  struct sigaction sa {
  }, old{};
  sa.sa_handler = count_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  ASSERT_EQ(sigaction(SIGUSR1, &sa, &old), 0);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::atomic<int> attempts{0};
  pthread_t reader = pthread_self();
  g_signals = 0;

  // Signals the reader until it has started a second attempt, which only an
  // interrupted first attempt leads to, then gives it its byte. Gives up
  // after a while, so a broken retry fails the test instead of hanging it.
  std::atomic<bool> done{false};
  std::thread helper([&] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (attempts.load() < 2 && !done.load() &&
           std::chrono::steady_clock::now() < deadline) {
      pthread_kill(reader, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(write(fds[1], "z", 1), 1);
  });

  velk::u8 byte = 0;
  velk::std::io::Result<velk::usize> r = posix::retry_on_interrupt([&] {
    attempts.fetch_add(1);
    return posix::read(fds[0], &byte, 1);
  });
  done = true;
  helper.join();

  ASSERT_TRUE(r.is_ok());
  EXPECT_EQ(r.value_ref(), 1u);
  EXPECT_EQ(byte, 'z');
  EXPECT_GE(attempts.load(), 2);
  EXPECT_GE(g_signals.load(), 1);

  close(fds[0]);
  close(fds[1]);
  sigaction(SIGUSR1, &old, nullptr);
}

TEST(CvtNz, ZeroIsSuccessAndAnythingElseTheErrorNumber) {
  EXPECT_TRUE(posix::cvt_nz(0).is_ok());
  for (int code : {EINVAL, EAGAIN, EDEADLK, -3}) {
    velk::std::io::Result<velk::Unit> r = posix::cvt_nz(code);
    ASSERT_TRUE(r.is_err());
    EXPECT_EQ(r.error_ref().raw_os_error(), io_test::os_code(code));
  }
}

} // namespace
