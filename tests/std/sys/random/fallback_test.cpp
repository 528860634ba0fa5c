// Each fallback path of the random source, taken once in a process of its
// own (the decisions are process-wide and move only once): getrandom
// missing (ENOSYS) or forbidden (EPERM), GRND_INSECURE rejected (EINVAL),
// each refused once by a seccomp filter in the kernel (where one can be
// installed: qemu-user declines them) and once by the fault-injection seam;
// and the cached device number closed and reused by the program.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "std/src/sys/fault_injection/fault_injection.h"
#include "std/src/sys/random/posix/getrandom.h"

namespace {

namespace fi = velk::std::sys::fault_injection;
namespace rnd = velk::std::sys::random::posix;

int failures = 0;
void check(bool ok, const char *what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s\n", what);
    ++failures;
  }
}

unsigned long long calls() { return fi::calls(fi::Mechanism::Getrandom); }

#if defined(__x86_64__)
constexpr unsigned ARCH = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned ARCH = AUDIT_ARCH_AARCH64;
#endif

// A filter that fails getrandom with `error`; with `insecure_only`, only
// calls whose flags hold GRND_INSECURE (4).
bool install_filter(int error, bool insecure_only) {
  const unsigned ret_error = SECCOMP_RET_ERRNO | static_cast<unsigned>(error);
  sock_filter prog[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ARCH, 0, 6),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 4),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, insecure_only ? 4u : ~0u, 1, 0),
      // Flags 0 (a blocking call) hold no bit: refused unless insecure_only.
      BPF_JUMP(BPF_JMP | BPF_JA, insecure_only ? 1u : 0u, 0, 0),
      BPF_STMT(BPF_RET | BPF_K, ret_error),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog fprog{static_cast<unsigned short>(sizeof prog / sizeof prog[0]),
                   prog};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
    return false;
  return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) == 0;
}

// Whether the direct system call now fails with `error`: the filter works.
bool kernel_refuses(int error, unsigned flags) {
  unsigned char b;
  return syscall(SYS_getrandom, &b, 1, flags) == -1 && errno == error;
}

bool filled(const unsigned char *b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (b[i] != 0)
      return true;
  return false;
}

bool is_char_device(int fd, unsigned maj, unsigned min) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) &&
         major(st.st_rdev) == maj && minor(st.st_rdev) == min;
}

// getrandom missing or forbidden: one call is made, the rest go to the
// device; an insecure request does not poll, a secure one polls once.
void unavailable() {
  unsigned char none[1] = {0};
  rnd::getrandom(none, 0, true);
  rnd::getrandom(none, 0, false);
  check(calls() == 0, "an empty request makes no call");

  rnd::HashMapKeys k = rnd::hashmap_random_keys();
  check(calls() == 1, "the first request calls getrandom once");
  check(k.k0 != 0 || k.k1 != 0, "the keys are filled");
  rnd::detail::State s = rnd::detail::state();
  check(!s.getrandom_available, "getrandom is given up");
  check(!s.urandom_ready, "an insecure request does not poll /dev/random");
  check(s.device >= 0 && is_char_device(s.device, 1, 9),
        "the device is /dev/urandom");

  unsigned char buf[256] = {};
  rnd::getrandom(buf, sizeof buf, false);
  check(filled(buf, sizeof buf), "a secure request is filled");
  s = rnd::detail::state();
  check(s.urandom_ready, "a secure request polled /dev/random");
  unsigned char big[70000] = {};
  rnd::getrandom(big, sizeof big, false);
  check(filled(big + 69000, 1000), "a large request is filled to its end");
  check(calls() == 1, "no further getrandom call");
}

// GRND_INSECURE rejected: probed once, then GRND_NONBLOCK from the start.
void insecure_rejected() {
  (void)rnd::hashmap_random_keys();
  check(calls() == 2, "the first insecure request retries once");
  rnd::detail::State s = rnd::detail::state();
  check(!s.grnd_insecure_available, "GRND_INSECURE is given up");
  check(s.getrandom_available, "getrandom stays in use");
  rnd::HashMapKeys k = rnd::hashmap_random_keys();
  check(k.k0 != 0 || k.k1 != 0, "the keys are filled");
  check(calls() == 3, "a later insecure request starts with GRND_NONBLOCK");
  unsigned char buf[64] = {};
  rnd::getrandom(buf, sizeof buf, false);
  check(filled(buf, sizeof buf), "a secure request is filled");
  check(calls() == 4, "a secure request is one call");
  s = rnd::detail::state();
  check(!s.urandom_ready && s.device == -1, "the device is never used");
}

// The program closes the cached device number and reuses it for another
// file: the source notices and opens /dev/urandom again.
void reused() {
  unsigned char buf[32] = {};
  rnd::getrandom(buf, sizeof buf, true);
  int first = rnd::detail::state().device;
  check(first >= 0, "the device is open");
  close(first);
  int other = open("/dev/null", O_RDONLY | O_CLOEXEC);
  check(other == first, "the number is reused");
  std::memset(buf, 0, sizeof buf);
  rnd::getrandom(buf, sizeof buf, true);
  check(filled(buf, sizeof buf), "the request is filled");
  int second = rnd::detail::state().device;
  check(second >= 0 && second != other, "a new descriptor is opened");
  check(is_char_device(second, 1, 9), "the new descriptor is /dev/urandom");
  check(is_char_device(other, 1, 3), "the program's file is left alone");
  rnd::getrandom(buf, sizeof buf, true);
  check(rnd::detail::state().device == second, "the new one is kept");
}

// Runs one scenario in a fresh state; exits 0 when every check held.
[[noreturn]] void run_scenario(const std::string &how,
                               const std::string &what) {
  fi::reset_calls();
  int error = what == "eperm" ? EPERM : what == "einval" ? EINVAL : ENOSYS;
  if (how == "seccomp") {
    if (!install_filter(error, what == "einval")) {
      std::fprintf(stderr, "no seccomp filter: %s\n", std::strerror(errno));
      std::_Exit(3);
    }
    check(kernel_refuses(error, what == "einval" ? 4 : 0),
          "the filter refuses the call");
    if (what == "einval")
      check(!kernel_refuses(EINVAL, 1), "the filter lets GRND_NONBLOCK pass");
  } else if (what == "einval") {
    fi::arm({fi::Call::Getrandom, 1, fi::Fault::Einval});
  } else {
    fi::refuse(fi::Mechanism::Getrandom, error);
  }
  if (what == "einval")
    insecure_rejected();
  else if (what == "reused")
    reused();
  else
    unavailable();
  std::fflush(stderr);
  std::_Exit(failures == 0 ? 0 : 1);
}

// Whether this process may install a seccomp filter (qemu-user refuses).
bool seccomp_available() {
  pid_t pid = fork();
  if (pid == 0) {
    sock_filter allow[] = {BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW)};
    sock_fprog prog{1, allow};
    bool ok = prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
              prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
    std::_Exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Scenario {
  const char *how;
  const char *what;
};

TEST(GetrandomFallback, TheKernelRefusingEachWayTakesEachPathOnce) {
  if (!seccomp_available())
    GTEST_SKIP() << "no seccomp filter can be installed here (qemu-user "
                    "declines them); the seam cases below cover the paths";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char *what : {"enosys", "eperm", "einval"}) {
    SCOPED_TRACE(what);
    EXPECT_EXIT(run_scenario("seccomp", what), testing::ExitedWithCode(0), "");
  }
}

TEST(GetrandomFallback, TheSeamRefusingEachWayTakesEachPathOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char *what : {"enosys", "eperm", "einval", "reused"}) {
    SCOPED_TRACE(what);
    EXPECT_EXIT(run_scenario("seam", what), testing::ExitedWithCode(0), "");
  }
}

} // namespace
