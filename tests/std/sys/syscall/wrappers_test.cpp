// The system-call wrappers: one success and one failure per wrapper, every
// wrapper failing through the fault-injection seam by its name, the seam's
// count, and the call sites that retry an interrupted call.
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <linux/futex.h>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "std/src/io/io_slice.h"
#include "std/src/sys/fault_injection/fault_injection.h"
#include "std/src/sys/fd/posix/file_desc.h"
#include "std/src/sys/pal/posix/standard_fds.h"
#include "std/src/sys/syscall/posix/copy.h"
#include "std/src/sys/syscall/posix/cwd.h"
#include "std/src/sys/syscall/posix/env.h"
#include "std/src/sys/syscall/posix/fd.h"
#include "std/src/sys/syscall/posix/futex.h"
#include "std/src/sys/syscall/posix/random.h"
#include "std/src/sys/syscall/posix/stat.h"
#include "std/src/sys/syscall/posix/time.h"
#include "std/src/sys/thread/posix/sleep.h"
#include "tests/support/temp_dir.h"

namespace {

namespace io = velk::std::io;
namespace sc = velk::std::sys::syscall::posix;
namespace fi = velk::std::sys::fault_injection;
using velk::Slice;
using velk::u32;
using velk::u8;
using velk::usize;

// The error number of a result, or 0 for success.
template <class T> int code_of(const io::Result<T> &r) {
  // The codes are folded into one int so the table rows can compare them: 0 for success, the errno
  // value for a system error, and -1 for an error that carries no system code, which equals
  // neither 0 nor any errno value.
  if (r.is_ok())
    return 0;
  velk::Option<int> c = r.error_ref().raw_os_error();
  return c.is_some() ? *c : -1;
}

// Address 8 lies in the lowest page, which a Linux process normally has unmapped, so a system call
// handed this pointer answers EFAULT. It must go only to the kernel: reading or writing through it
// in the test itself would crash.
u8 *bad_pointer() { return reinterpret_cast<u8 *>(uintptr_t{8}); }

// Descriptors for the calls to work on: a pipe with bytes waiting, a
// regular file with bytes in it, and a second file to copy into.
struct Fixture {
  // The descriptors start at -1 so that a setup step that fails leaves a number close rejects, not
  // 0, which would close standard input.
  int pipe_fds[2] = {-1, -1};
  int file = -1;
  int target = -1;
  u8 byte = 0;
  // The futex rows depend on this value: waiting with an expected 7 matches and goes on to the
  // timeout, while waiting with 8 mismatches and returns EAGAIN at once, even though that call has
  // no timeout.
  u32 word = 7;
  velk_test::TempDir dir;

  // Setup uses EXPECT because gtest's ASSERT macros return from the enclosing function with an
  // expression, which a constructor does not allow. A failed step is therefore reported and the
  // test goes on.
  Fixture() {
    EXPECT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
    file = ::open(dir.join("file").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    target =
        ::open(dir.join("target").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The write leaves the file offset at 10, the end of the data. Rows that read from the current
    // offset must seek back to 0 first; the positioned reads name their own offset and need no
    // seek.
    EXPECT_EQ(::write(file, "0123456789", 10), 10);
    refill();
  }
  // This body runs before the members are destroyed, so the descriptors are closed while the
  // temporary directory object still exists.
  ~Fixture() {
    for (int fd : {pipe_fds[0], pipe_fds[1], file, target})
      ::close(fd);
  }
  // Keeps a few bytes waiting in the pipe, so that reads never block.
  void refill() { EXPECT_EQ(::write(pipe_fds[1], "abcd", 4), 4); }
  int in() const { return pipe_fds[0]; }
  int out() const { return pipe_fds[1]; }
};

// One row of the table. Both functions return a code_of value, and `error` is the one `fails` must
// give. `succeeds` is also run with a planned EIO, so it must make the named call through its
// wrapper and pass EIO on: a row that tolerates some errors may map only those to 0.
struct WrapperCase {
  const char *name;
  fi::Call call;
  std::function<int(Fixture &)> succeeds;
  std::function<int(Fixture &)> fails;
  int error;
};

// Rows run in table order against one shared fixture. setenv must stay ahead of unsetenv, which
// removes the variable again, so the test leaves the environment as it found it.
std::vector<WrapperCase> wrapper_cases() {
  using F = Fixture;
  return {
      {"read", fi::Call::Read,
       [](F &f) { return code_of(sc::read(f.in(), &f.byte, 1)); },
       [](F &f) { return code_of(sc::read(f.in(), bad_pointer(), 1)); },
       EFAULT},
      {"readv", fi::Call::Readv,
       [](F &f) {
         io::IoSliceMut v(Slice<u8>(&f.byte, 1));
         return code_of(sc::readv(f.in(), &v, 1));
       },
       [](F &f) {
         io::IoSliceMut v(Slice<u8>(&f.byte, 1));
         // The view stays valid and only the descriptor is wrong, so EBADF can come from nothing
         // but the -1. The other vectored rows fail in the same way.
         return code_of(sc::readv(-1, &v, 1));
       },
       EBADF},
      {"pread", fi::Call::Pread,
       [](F &f) { return code_of(sc::pread(f.file, &f.byte, 1, 3)); },
       [](F &f) { return code_of(sc::pread(-1, &f.byte, 1, 3)); }, EBADF},
      {"preadv", fi::Call::Preadv,
       [](F &f) {
         io::IoSliceMut v(Slice<u8>(&f.byte, 1));
         return code_of(sc::preadv(f.file, &v, 1, 3));
       },
       [](F &f) {
         io::IoSliceMut v(Slice<u8>(&f.byte, 1));
         return code_of(sc::preadv(-1, &v, 1, 3));
       },
       EBADF},
      {"write", fi::Call::Write,
       [](F &f) { return code_of(sc::write(f.out(), &f.byte, 1)); },
       [](F &f) { return code_of(sc::write(f.out(), bad_pointer(), 1)); },
       EFAULT},
      {"writev", fi::Call::Writev,
       [](F &f) {
         io::IoSlice v(Slice<const u8>(&f.byte, 1));
         return code_of(sc::writev(f.out(), &v, 1));
       },
       [](F &f) {
         io::IoSlice v(Slice<const u8>(&f.byte, 1));
         return code_of(sc::writev(-1, &v, 1));
       },
       EBADF},
      {"pwrite", fi::Call::Pwrite,
       [](F &f) { return code_of(sc::pwrite(f.target, &f.byte, 1, 2)); },
       [](F &f) { return code_of(sc::pwrite(-1, &f.byte, 1, 2)); }, EBADF},
      {"pwritev", fi::Call::Pwritev,
       [](F &f) {
         io::IoSlice v(Slice<const u8>(&f.byte, 1));
         return code_of(sc::pwritev(f.target, &v, 1, 2));
       },
       [](F &f) {
         io::IoSlice v(Slice<const u8>(&f.byte, 1));
         return code_of(sc::pwritev(-1, &v, 1, 2));
       },
       EBADF},
      {"close", fi::Call::Close,
       [](F &f) { return code_of(sc::close(::dup(f.file))); },
       [](F &) { return code_of(sc::close(-1)); }, EBADF},
      {"fcntl", fi::Call::Fcntl,
       [](F &f) { return code_of(sc::fcntl_getfd(f.file)); },
       [](F &) { return code_of(sc::fcntl_getfl(-1)); }, EBADF},
      {"ioctl", fi::Call::Ioctl,
       [](F &f) { return code_of(sc::ioctl_fionbio(f.in(), false)); },
       [](F &) { return code_of(sc::ioctl_fionbio(-1, true)); }, EBADF},
      // No terminal to be had everywhere: a pipe is "not a terminal".
      {"isatty", fi::Call::Isatty,
       [](F &f) {
         // ENOTTY shows that the call reached the kernel and got the right answer for a pipe, so
         // it counts as success. Other codes pass through, including EIO from the seam.
         int e = code_of(sc::isatty(f.in()));
         return e == ENOTTY ? 0 : e;
       },
       [](F &) { return code_of(sc::isatty(-1)); }, EBADF},
      {"dup", fi::Call::Dup,
       [](F &f) {
         // The duplicate is closed here through the C library, not the wrapper, so that it neither
         // leaks nor counts at the seam. The result still holds its value afterwards and can be
         // turned into a code.
         io::Result<sc::RawFd> r = sc::dup(f.file);
         if (r.is_ok())
           ::close(r.value_ref());
         return code_of(r);
       },
       [](F &) { return code_of(sc::dup(-1)); }, EBADF},
      {"pipe2", fi::Call::Pipe2,
       [](F &) {
         io::Result<sc::PipeFds> r = sc::pipe2(O_CLOEXEC);
         // Both ends exist only on success; after a failure there is no pair to read from the
         // result.
         if (r.is_ok()) {
           ::close(r.value_ref().read);
           ::close(r.value_ref().write);
         }
         return code_of(r);
       },
       [](F &) { return code_of(sc::pipe2(~0)); }, EINVAL},
      {"open", fi::Call::Open,
       [](F &) {
         io::Result<sc::RawFd> r =
             sc::open("/dev/null", O_RDONLY | O_CLOEXEC, 0);
         if (r.is_ok())
           ::close(r.value_ref());
         return code_of(r);
       },
       [](F &) {
         return code_of(sc::open(reinterpret_cast<const char *>(bad_pointer()),
                                 O_RDONLY, 0));
       },
       EFAULT},
      {"poll", fi::Call::Poll,
       [](F &f) {
         // No events are asked for and the timeout is 0, so the call returns at once whatever the
         // pipe holds.
         sc::PollFd p{f.in(), 0, 0};
         return code_of(sc::poll(&p, 1, 0));
       },
       [](F &) {
         return code_of(
             sc::poll(reinterpret_cast<sc::PollFd *>(bad_pointer()), 1, 0));
       },
       EFAULT},
      {"copy_file_range", fi::Call::CopyFileRange,
       [](F &f) {
         ::lseek(f.file, 0, SEEK_SET);
         // The source comes first here and the target second. Without the seek to 0 the copy would
         // start at the end of the data and move nothing, yet still report success.
         int e = code_of(sc::copy_file_range(f.file, f.target, 4));
         // Some file systems (and emulators) decline the call for files.
         return e == EXDEV || e == EOPNOTSUPP || e == ENOSYS ? 0 : e;
       },
       [](F &) { return code_of(sc::copy_file_range(-1, -1, 1)); }, EBADF},
      {"sendfile", fi::Call::Sendfile,
       [](F &f) {
         ::lseek(f.file, 0, SEEK_SET);
         // The order is the reverse of copy_file_range: the target comes first, then the file
         // being read, which is the one rewound above.
         return code_of(sc::sendfile(f.target, f.file, 4));
       },
       [](F &) { return code_of(sc::sendfile(-1, -1, 1)); }, EBADF},
      {"splice", fi::Call::Splice,
       [](F &f) { return code_of(sc::splice(f.in(), f.target, 1)); },
       [](F &) { return code_of(sc::splice(-1, -1, 1)); }, EBADF},
      {"statx", fi::Call::Statx,
       [](F &f) {
         struct statx buf {};
         int e = code_of(sc::statx(f.file, "", AT_EMPTY_PATH, 0xFFF, &buf));
         // A kernel or sandbox without statx answers ENOSYS, which is let through as success here.
         // The failing case below maps it to EFAULT for the same reason, so the row holds on such
         // systems too.
         return e == ENOSYS ? 0 : e;
       },
       [](F &) {
         int e = code_of(sc::statx(AT_FDCWD, nullptr, 0, 0xFFF, nullptr));
         return e == ENOSYS ? EFAULT : e;
       },
       EFAULT},
      {"fstat", fi::Call::Fstat,
       [](F &f) {
         struct stat64 st {};
         return code_of(sc::fstat(f.file, &st));
       },
       [](F &) {
         struct stat64 st {};
         return code_of(sc::fstat(-1, &st));
       },
       EBADF},
      {"clock_gettime", fi::Call::ClockGettime,
       [](F &) {
         timespec ts;
         return code_of(sc::clock_gettime(CLOCK_MONOTONIC, &ts));
       },
       [](F &) {
         timespec ts;
         return code_of(sc::clock_gettime(0x7fff, &ts));
       },
       EINVAL},
      {"nanosleep", fi::Call::Nanosleep,
       [](F &) {
         timespec ts{0, 1000};
         return code_of(sc::nanosleep(&ts, nullptr));
       },
       [](F &) {
         // The nanosecond field must stay below 1000000000, so 2000000000 is refused with EINVAL
         // before any sleeping. It still fits a signed 32-bit long.
         timespec ts{0, 2000000000};
         return code_of(sc::nanosleep(&ts, nullptr));
       },
       EINVAL},
      {"clock_nanosleep", fi::Call::ClockNanosleep,
       [](F &) {
         timespec ts{0, 1000};
         return code_of(sc::clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, nullptr));
       },
       [](F &) {
         timespec ts{0, 2000000000};
         // The C library function of this name returns its error number directly instead of
         // setting errno; either way the wrapper must deliver EINVAL as an error result.
         return code_of(sc::clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, nullptr));
       },
       EINVAL},
      // sched_yield cannot fail on Linux: the seam is its only failure.
      {"sched_yield", fi::Call::SchedYield,
       [](F &) { return code_of(sc::sched_yield()); },
       [](F &) {
         // This row arms a plan of its own, so it must not run while another is armed. The seam
         // test below only runs `succeeds`, which keeps the two apart.
         fi::arm({fi::Call::SchedYield, 1, fi::Fault::Eagain});
         // The code is taken before the plan is disarmed, so the call is made while the plan still
         // stands.
         int e = code_of(sc::sched_yield());
         (void)fi::disarm();
         return e;
       },
       EAGAIN},
      {"futex_wait", fi::Call::FutexWait,
       [](F &f) {
         // Already past: the wait ends at once with ETIMEDOUT.
         timespec past{0, 0};
         // The word holds 7, as expected, so the kernel's comparison passes and only the deadline
         // can end the wait. That makes ETIMEDOUT the successful outcome.
         int e = code_of(sc::futex_wait_bitset(&f.word, 7, &past));
         return e == ETIMEDOUT ? 0 : e;
       },
       [](F &f) { return code_of(sc::futex_wait_bitset(&f.word, 8, nullptr)); },
       EAGAIN},
      {"futex_wake", fi::Call::FutexWake,
       [](F &f) { return code_of(sc::futex_wake(&f.word, 1)); },
       // A word must be 4-byte aligned.
       [](F &f) {
         // The cast to a byte pointer makes the step one byte. Adding 1 to the word pointer itself
         // would move four bytes and stay aligned.
         return code_of(sc::futex_wake(reinterpret_cast<u8 *>(&f.word) + 1, 1));
       },
       EINVAL},
      {"getcwd", fi::Call::Getcwd,
       [](F &) {
         char buf[4096];
         return code_of(sc::getcwd(buf, sizeof buf));
       },
       // No directory name fits in one byte with its NUL.
       [](F &) {
         char buf[1];
         // Even the root directory needs two bytes, the slash and its NUL, so ERANGE comes back
         // wherever the test is run.
         return code_of(sc::getcwd(buf, sizeof buf));
       },
       ERANGE},
      {"getrandom", fi::Call::Getrandom,
       [](F &f) { return code_of(sc::getrandom(&f.byte, 1, 0)); },
       [](F &) { return code_of(sc::getrandom(bad_pointer(), 1, 0)); }, EFAULT},
      // A name holding "=" is refused by the C library.
      {"setenv", fi::Call::Setenv,
       [](F &) { return code_of(sc::setenv("VELK_WRAPPER_TEST", "1")); },
       [](F &) { return code_of(sc::setenv("A=B", "1")); }, EINVAL},
      {"unsetenv", fi::Call::Unsetenv,
       [](F &) { return code_of(sc::unsetenv("VELK_WRAPPER_TEST")); },
       [](F &) { return code_of(sc::unsetenv("A=B")); }, EINVAL},
  };
}

TEST(SyscallWrappers, OneSuccessAndOneFailureEach) {
  Fixture f;
  for (const WrapperCase &c : wrapper_cases()) {
    SCOPED_TRACE(c.name);
    // Topping up before each row keeps the reading rows from blocking. The whole table adds well
    // under 200 bytes, far below a pipe's capacity, so the writes do not block either.
    f.refill();
    EXPECT_EQ(c.succeeds(f), 0);
    EXPECT_EQ(c.fails(f), c.error);
  }
}

// Every wrapper asks the seam before it calls: a plan naming it fails its
// next call with the planned error, whatever the arguments.
TEST(SyscallWrappers, TheSeamFailsEveryWrapperByName) {
  Fixture f;
  std::vector<WrapperCase> cases = wrapper_cases();
  for (const WrapperCase &c : cases) {
    SCOPED_TRACE(c.name);
    f.refill();
    fi::arm({c.call, 1, fi::Fault::Eio});
    // The arguments are the valid ones that give 0 in the test above, so EIO can only come from
    // the plan.
    EXPECT_EQ(c.succeeds(f), EIO);
    // disarm reports whether the plan fired, and clears it before the next row arms its own.
    EXPECT_TRUE(fi::disarm());
  }
  // All names are in the table.
  EXPECT_EQ(cases.size() + 1, fi::CALL_COUNT); // + the allocator
}

TEST(FaultInjection, ANamedPlanCountsOnlyItsCall) {
  Fixture f;
  // Both fcntl wrappers share one name at the seam, so the count runs getfd 1, getfl 2, getfd 3.
  // The dup in between gets its real EBADF from the kernel and leaves the count alone.
  fi::arm({fi::Call::Fcntl, 3, fi::Fault::Eio});
  EXPECT_EQ(code_of(sc::fcntl_getfd(f.file)), 0);
  EXPECT_EQ(code_of(sc::dup(-1)), EBADF); // another call: not counted
  EXPECT_EQ(code_of(sc::fcntl_getfl(f.file)), 0);
  EXPECT_EQ(code_of(sc::fcntl_getfd(f.file)), EIO); // the third fcntl
  EXPECT_EQ(code_of(sc::fcntl_getfd(f.file)), 0);   // fired once only
  EXPECT_TRUE(fi::disarm());

  fi::arm({fi::Call::Fcntl, 2, fi::Fault::Eio});
  EXPECT_EQ(code_of(sc::fcntl_getfd(f.file)), 0);
  EXPECT_FALSE(fi::disarm()); // never reached its count
}

TEST(FaultInjection, AGroupPlanCountsEveryCallOfTheGroup) {
  Fixture f;
  io::IoSliceMut v(Slice<u8>(&f.byte, 1));
  // The count spans different wrappers of the group: read is 1, pread is 2 and readv is 3, where
  // the plan fires. ENOSPC is no normal answer to a read, so it points to the plan.
  fi::arm({fi::Op::Read, 3, fi::Fault::Enospc});
  EXPECT_EQ(code_of(sc::read(f.in(), &f.byte, 1)), 0);
  EXPECT_EQ(code_of(sc::write(f.out(), &f.byte, 1)), 0); // not a read
  EXPECT_EQ(code_of(sc::pread(f.file, &f.byte, 1, 0)), 0);
  EXPECT_EQ(code_of(sc::readv(f.in(), &v, 1)), ENOSPC);
  EXPECT_TRUE(fi::disarm());
}

TEST(FaultInjection, AShortCountShortensTheTransfer) {
  Fixture f;
  u8 buf[8] = {};
  fi::arm({fi::Call::Pread, 1, fi::Fault::Short});
  io::Result<usize> n = sc::pread(f.file, buf, 8, 0);
  // The plan is disarmed before the ASSERT, which would leave the test at once on failure and
  // carry an unfired plan into later tests.
  EXPECT_TRUE(fi::disarm());
  ASSERT_TRUE(n.is_ok());
  // Eight bytes were asked for and the file holds ten, so an unshortened read would return 8; the
  // fault halves it to 4.
  EXPECT_EQ(n.value_ref(), 4u);
  // A vectored call keeps a prefix of its first view.
  u8 a[6] = {}, b[6] = {};
  io::IoSliceMut views[] = {io::IoSliceMut(Slice<u8>(a)),
                            io::IoSliceMut(Slice<u8>(b))};
  fi::arm({fi::Call::Preadv, 1, fi::Fault::Short});
  io::Result<usize> m = sc::preadv(f.file, views, 2, 0);
  EXPECT_TRUE(fi::disarm());
  ASSERT_TRUE(m.is_ok());
  // The two views ask for 12 bytes and the file has 10, so a full call would return 10 and put
  // "6789" into b. A result of 6 covers a alone and leaves b zero.
  EXPECT_EQ(m.value_ref(), 6u);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(a), 6), "012345");
  EXPECT_EQ(b[0], 0);
}

// A single read on a descriptor is not retried: the caller sees EINTR.
TEST(EintrRules, ASingleDescriptorReadIsNotRetried) {
  Fixture f;
  // The object takes over a descriptor that the fixture also closes. The into_raw_fd call at the
  // end hands the number back, leaving the close to the fixture.
  velk::std::sys::fd::posix::FileDesc fd =
      velk::std::sys::fd::posix::FileDesc::from_raw_fd(f.in());
  fi::arm({fi::Call::Read, 1, fi::Fault::Eintr});
  // The pipe has bytes waiting, so a retry inside read would succeed and return 1; EINTR shows
  // there was none.
  io::Result<usize> r = fd.read(Slice<u8>(&f.byte, 1));
  EXPECT_TRUE(fi::disarm());
  EXPECT_EQ(code_of(r), EINTR);
  (void)fd.into_raw_fd();
}

// The start-up check of the standard descriptors retries an interrupted
// poll; without the retry it would end the process.
TEST(EintrRules, StandardDescriptorCheckRetriesPoll) {
  // The plan fires once, so a second poll goes through to the kernel.
  fi::arm({fi::Call::Poll, 1, fi::Fault::Eintr});
  velk::std::sys::pal::posix::sanitize_standard_fds();
  EXPECT_TRUE(fi::disarm());
  // Descriptors 0 to 2 must all be open once the check has returned.
  for (int fd = 0; fd < 3; ++fd)
    EXPECT_NE(::fcntl(fd, F_GETFD), -1);
}

// An interrupted sleep sleeps the rest.
TEST(EintrRules, AnInterruptedSleepSleepsTheRest) {
  // The start is taken before the plan is armed, on a clock that never steps back, so the measured
  // time covers the whole sleep.
  auto start = std::chrono::steady_clock::now();
  fi::arm({fi::Call::Nanosleep, 1, fi::Fault::Eintr});
  velk::std::sys::thread::posix::sleep(
      velk::core::time::Duration::from_millis(30));
  EXPECT_TRUE(fi::disarm());
  // The first nanosleep is failed by the plan. Had sleep returned at that point, far less than 30
  // ms would normally have passed.
  EXPECT_GE(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(30));
}

} // namespace
