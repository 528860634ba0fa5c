// The three flags are bytes that two threads may write at once, so they are
// accessed atomically (relaxed: each store writes the same final value);
// the readiness flag pairs a release store with acquire loads so that a
// thread that sees it may skip the poll.
#include "std/src/sys/random/posix/getrandom.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "core/src/macros/assert.h"
#include "core/src/macros/panic.h"
#include "core/src/panicking.h"
#include "core/src/slice/slice.h"
#include "std/src/io/error.h"
#include "std/src/io/error/const_errors.h"
#include "std/src/sys/syscall/posix/cvt.h"
#include "std/src/sys/syscall/posix/fd.h"
#include "std/src/sys/syscall/posix/random.h"
#include "std/src/sys/syscall/posix/stat.h"

namespace velk::std::sys::random::posix {

namespace sc = sys::syscall::posix;

static constinit u8 GETRANDOM_AVAILABLE = 1;
static constinit u8 GRND_INSECURE_AVAILABLE = 1;
static constinit u8 URANDOM_READY = 0;
// The /dev/urandom descriptor, opened on first use; -1 until then.
static constinit i32 DEVICE = -1;

static bool load_relaxed(const u8 &flag) {
  return __atomic_load_n(&flag, __ATOMIC_RELAXED) != 0;
}
static void clear_relaxed(u8 &flag) {
  __atomic_store_n(&flag, u8{0}, __ATOMIC_RELAXED);
}

static constexpr usize MAX_READ = static_cast<usize>(INT64_MAX);

// The device character /dev/urandom is: 1:9.
static constexpr unsigned URANDOM_MAJOR = 1;
static constexpr unsigned URANDOM_MINOR = 9;

static int error_code(const io::Error &e) {
  Option<i32> c = e.raw_os_error();
  return c.is_some() ? *c : 0;
}

// Fills from getrandom; returns the count filled when the call cannot serve
// the rest (the fallback takes over from there), `len` when done.
static usize fill_with_syscall(u8 *buf, usize len, bool insecure) {
  usize done = 0;
  while (done < len) {
    u32 flags = sc::GRND_BLOCKING_FLAG;
    if (insecure)
      flags = load_relaxed(GRND_INSECURE_AVAILABLE) ? sc::GRND_INSECURE_FLAG
                                                    : sc::GRND_NONBLOCK_FLAG;
    usize rest = len - done;
    io::Result<usize> r = sc::getrandom(buf + done, rest, flags);
    if (r.is_ok()) {
      usize n = r.value_ref();
      if (n > rest)
        core::slice::slice_index_fail(n, rest, rest,
                                      core::panic::Location::caller());
      done += n;
      continue;
    }
    int e = error_code(r.error_ref());
    if (e == EINTR)
      continue;
    if (e == EINVAL && flags == sc::GRND_INSECURE_FLAG) {
      clear_relaxed(GRND_INSECURE_AVAILABLE);
      continue;
    }
    // The pool is not seeded yet: the device serves this request, and the
    // call stays in use for later ones.
    if (e == EAGAIN && flags == sc::GRND_NONBLOCK_FLAG)
      return done;
    if (e == EPERM || e == ENOSYS) {
      clear_relaxed(GETRANDOM_AVAILABLE);
      return done;
    }
    core::panicking::panic("failed to generate random data");
  }
  return done;
}

// Closes the descriptor on every path out, the panicking ones included.
struct CloseOnExit {
  sc::RawFd fd;
  ~CloseOnExit() { (void)sc::close(fd); }
};

// Waits until /dev/random is readable, which proves the pool seeded.
static void wait_for_seeded_pool() {
  io::Result<sc::RawFd> opened = sc::retry_on_interrupt(
      [] { return sc::open("/dev/random", O_RDONLY | O_CLOEXEC, 0); });
  if (opened.is_err())
    VELK_PANIC("failed to open /dev/random: {}", opened.error_ref());
  CloseOnExit guard{opened.value_ref()};
  for (;;) {
    if (__atomic_load_n(&URANDOM_READY, __ATOMIC_ACQUIRE) != 0)
      return;
    sc::PollFd p{guard.fd, POLLIN, 0};
    io::Result<usize> r = sc::poll(&p, 1, -1);
    if (sc::is_interrupted(r))
      continue;
    if (r.is_err() || r.value_ref() != 1)
      core::panicking::panic("poll(\"/dev/random\") failed");
    VELK_ASSERT_EQ(p.revents, i16{POLLIN});
    __atomic_store_n(&URANDOM_READY, u8{1}, __ATOMIC_RELEASE);
    return;
  }
}

// Whether `fd` is still /dev/urandom: the program may have closed the
// cached number, and a later open may have reused it for another file.
static bool is_urandom(sc::RawFd fd) {
  struct stat64 st {};
  if (sc::fstat(fd, &st).is_err())
    return false;
  return S_ISCHR(st.st_mode) && major(st.st_rdev) == URANDOM_MAJOR &&
         minor(st.st_rdev) == URANDOM_MINOR;
}

// The /dev/urandom descriptor, opened on first use and opened again when
// the cached number no longer refers to it. A stale number is left alone:
// it belongs to whoever opened it last.
static sc::RawFd device() {
  i32 cached = __atomic_load_n(&DEVICE, __ATOMIC_ACQUIRE);
  if (cached >= 0 && is_urandom(cached))
    return cached;
  io::Result<sc::RawFd> opened = sc::retry_on_interrupt(
      [] { return sc::open("/dev/urandom", O_RDONLY | O_CLOEXEC, 0); });
  if (opened.is_err())
    VELK_PANIC("failed to generate random data: {}", opened.error_ref());
  i32 fd = opened.value_ref();
  if (__atomic_compare_exchange_n(&DEVICE, &cached, fd, false, __ATOMIC_ACQ_REL,
                                  __ATOMIC_ACQUIRE))
    return fd;
  // Another thread stored a fresh descriptor meanwhile: use that one.
  (void)sc::close(fd);
  return cached;
}

static void fill_from_device(u8 *buf, usize len, bool insecure) {
  if (!insecure && __atomic_load_n(&URANDOM_READY, __ATOMIC_ACQUIRE) == 0)
    wait_for_seeded_pool();
  sc::RawFd fd = device();
  usize done = 0;
  while (done < len) {
    usize rest = len - done;
    io::Result<usize> r =
        sc::read(fd, buf + done, rest < MAX_READ ? rest : MAX_READ);
    if (sc::is_interrupted(r))
      continue;
    if (r.is_err())
      VELK_PANIC("failed to generate random data: {}", r.error_ref());
    if (r.value_ref() == 0)
      VELK_PANIC("failed to generate random data: {}",
                 io::Error::from_static_message(
                     io::error::const_errors::READ_EXACT_EOF));
    done += r.value_ref();
  }
}

void getrandom(u8 *buf, usize len, bool insecure) {
  if (len == 0)
    return;
  usize done = 0;
  if (load_relaxed(GETRANDOM_AVAILABLE))
    done = fill_with_syscall(buf, len, insecure);
  if (done < len)
    fill_from_device(buf + done, len - done, insecure);
}

HashMapKeys hashmap_random_keys() {
  u8 bytes[16] = {};
  getrandom(bytes, sizeof bytes, true);
  // Copied out, not cast: the buffer has the alignment of bytes.
  HashMapKeys keys{};
  __builtin_memcpy(&keys.k0, bytes, 8);
  __builtin_memcpy(&keys.k1, bytes + 8, 8);
  return keys;
}

namespace detail {
State state() {
  return State{load_relaxed(GETRANDOM_AVAILABLE),
               load_relaxed(GRND_INSECURE_AVAILABLE),
               __atomic_load_n(&URANDOM_READY, __ATOMIC_ACQUIRE) != 0,
               __atomic_load_n(&DEVICE, __ATOMIC_ACQUIRE)};
}
} // namespace detail

} // namespace velk::std::sys::random::posix
