// The descriptor system calls. Each wrapper asks the fault-injection seam,
// makes one call and converts its result; errno is read by cvt on the line
// of the call.
#include "std/src/sys/syscall/posix/fd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <unistd.h>

#include "std/src/sys/fault_injection/fault_injection.h"
#include "std/src/sys/syscall/posix/cvt.h"

namespace velk::std::sys::syscall::posix {

namespace fi = sys::fault_injection;
using fi::Call;

// poll below casts a PollFd array to pollfd, so the size and the offset of each field must agree;
// a mismatch stops the build.
static_assert(
    sizeof(PollFd) == sizeof(pollfd) &&
    __builtin_offsetof(PollFd, fd) == __builtin_offsetof(pollfd, fd) &&
    __builtin_offsetof(PollFd, events) == __builtin_offsetof(pollfd, events) &&
    __builtin_offsetof(PollFd, revents) == __builtin_offsetof(pollfd, revents));

static io::Error injected(int e) { return io::Error::from_raw_os_error(e); }

// cvt turns -1 into an error before the cast; cast first, -1 would become the largest usize and
// pass for a huge transfer. Zero, such as end of file, stays a success.
static io::Result<usize> count(ssize_t n) {
  VELK_TRY_ASSIGN(ssize_t got, cvt(n));
  return Ok(static_cast<usize>(got));
}

// A call that transfers no bytes: the seam's error, if it sends one.
static io::Result<Unit> seam(Call call) {
  fi::Verdict v = fi::check(call, 0);
  if (v.error != 0)
    return Err(injected(v.error));
  return Ok();
}

// Clamps n to the view's length: of a 10-byte view, 4 gives 4 bytes and 15 gives all 10.
static io::IoSlice prefix(const io::IoSlice &v, usize n) {
  return io::IoSlice(v.as_slice().to(n < v.len() ? n : v.len()));
}
static io::IoSliceMut prefix(const io::IoSliceMut &v, usize n) {
  return io::IoSliceMut(v.as_mut_slice().to(n < v.len() ? n : v.len()));
}

// The views a vectored call passes after the seam's verdict: all of them,
// or, for a short count, a prefix of the first one in `first`.
template <class V> struct Gather {
  // Null means that `first` is to be used. A pointer to `first` stored here could go stale when
  // the Gather is returned by value.
  const V *iov;
  int count;
  V first;
};
template <class V>
static io::Result<Gather<V>> gather(Call call, const V *iov, int n) {
  usize total = 0;
  for (int i = 0; i < n; ++i)
    total += iov[i].len();
  fi::Verdict v = fi::check(call, total);
  if (v.error != 0)
    return Err(injected(v.error));
  Gather<V> g{iov, n, n > 0 ? iov[0] : V()};
  // A short count may stop inside the first view, so one view is enough: for views of 10 and 20
  // bytes, a max_len of 15 passes 10 bytes and a max_len of 4 passes 4. When max_len equals the
  // total, the caller's array goes through unchanged.
  if (v.max_len < total && n > 0) {
    g.first = prefix(iov[0], v.max_len);
    g.iov = nullptr;
    g.count = 1;
  }
  return Ok(g);
}
// The result may point into g, so g must outlive the system call that uses it. The cast relies on
// V having the layout of iovec.
template <class V> static const iovec *iovecs(const Gather<V> &g) {
  return reinterpret_cast<const iovec *>(g.iov != nullptr ? g.iov : &g.first);
}

// Passes max_len rather than len, which lets the seam force a short read.
io::Result<usize> read(RawFd fd, u8 *buf, usize len) {
  fi::Verdict v = fi::check(Call::Read, len);
  if (v.error != 0)
    return Err(injected(v.error));
  return count(::read(fd, buf, v.max_len));
}

io::Result<usize> readv(RawFd fd, const io::IoSliceMut *iov, int n) {
  VELK_TRY_ASSIGN(Gather<io::IoSliceMut> g, gather(Call::Readv, iov, n));
  return count(::readv(fd, iovecs(g), g.count));
}

io::Result<usize> pread(RawFd fd, u8 *buf, usize len, u64 offset) {
  fi::Verdict v = fi::check(Call::Pread, len);
  if (v.error != 0)
    return Err(injected(v.error));
  return count(::pread64(fd, buf, v.max_len, static_cast<off64_t>(offset)));
}

io::Result<usize> preadv(RawFd fd, const io::IoSliceMut *iov, int n,
                         u64 offset) {
  VELK_TRY_ASSIGN(Gather<io::IoSliceMut> g, gather(Call::Preadv, iov, n));
  return count(
      ::preadv64(fd, iovecs(g), g.count, static_cast<off64_t>(offset)));
}

io::Result<usize> write(RawFd fd, const u8 *buf, usize len) {
  fi::Verdict v = fi::check(Call::Write, len);
  if (v.error != 0)
    return Err(injected(v.error));
  return count(::write(fd, buf, v.max_len));
}

io::Result<usize> writev(RawFd fd, const io::IoSlice *iov, int n) {
  VELK_TRY_ASSIGN(Gather<io::IoSlice> g, gather(Call::Writev, iov, n));
  return count(::writev(fd, iovecs(g), g.count));
}

io::Result<usize> pwrite(RawFd fd, const u8 *buf, usize len, u64 offset) {
  fi::Verdict v = fi::check(Call::Pwrite, len);
  if (v.error != 0)
    return Err(injected(v.error));
  return count(::pwrite64(fd, buf, v.max_len, static_cast<off64_t>(offset)));
}

io::Result<usize> pwritev(RawFd fd, const io::IoSlice *iov, int n, u64 offset) {
  VELK_TRY_ASSIGN(Gather<io::IoSlice> g, gather(Call::Pwritev, iov, n));
  return count(
      ::pwritev64(fd, iovecs(g), g.count, static_cast<off64_t>(offset)));
}

// One attempt, no retry: on Linux the descriptor is already released when close reports EINTR, and
// a second call could close one that another thread has just opened. An injected error returns
// before the real close, leaving fd open.
io::Result<Unit> close(RawFd fd) {
  VELK_TRY(seam(Call::Close));
  VELK_TRY(cvt(::close(fd)));
  return Ok();
}

io::Result<i32> fcntl_getfd(RawFd fd) {
  VELK_TRY(seam(Call::Fcntl));
  return cvt(::fcntl(fd, F_GETFD));
}

io::Result<Unit> fcntl_setfd(RawFd fd, i32 flags) {
  VELK_TRY(seam(Call::Fcntl));
  VELK_TRY(cvt(::fcntl(fd, F_SETFD, flags)));
  return Ok();
}

io::Result<i32> fcntl_getfl(RawFd fd) {
  VELK_TRY(seam(Call::Fcntl));
  return cvt(::fcntl(fd, F_GETFL));
}

// Sets close-on-exec in the same step as the duplication, so a fork and exec in another thread
// cannot inherit the new descriptor in between.
io::Result<RawFd> fcntl_dupfd_cloexec(RawFd fd, RawFd min) {
  VELK_TRY(seam(Call::Fcntl));
  return cvt(::fcntl(fd, F_DUPFD_CLOEXEC, min));
}

io::Result<Unit> ioctl_fionbio(RawFd fd, bool on) {
  VELK_TRY(seam(Call::Ioctl));
  int flag = on ? 1 : 0;
  VELK_TRY(cvt(::ioctl(fd, FIONBIO, &flag)));
  return Ok();
}

// cvt does not fit here, since isatty reports failure with 0 and not -1.
io::Result<Unit> isatty(RawFd fd) {
  VELK_TRY(seam(Call::Isatty));
  // 1 for a terminal; 0 with errno set otherwise.
  if (::isatty(fd) == 1)
    return Ok();
  return Err(io::Error::last_os_error());
}

io::Result<RawFd> dup(RawFd fd) {
  VELK_TRY(seam(Call::Dup));
  return cvt(::dup(fd));
}

io::Result<PipeFds> pipe2(i32 flags) {
  VELK_TRY(seam(Call::Pipe2));
  int fds[2] = {-1, -1};
  VELK_TRY(cvt(::pipe2(fds, flags)));
  return Ok(PipeFds{fds[0], fds[1]});
}

io::Result<RawFd> open(const char *path, i32 flags, u32 mode) {
  VELK_TRY(seam(Call::Open));
  return cvt(::open(path, flags, static_cast<mode_t>(mode)));
}

io::Result<usize> poll(PollFd *fds, usize n, i32 timeout_ms) {
  VELK_TRY(seam(Call::Poll));
  VELK_TRY_ASSIGN(int ready, cvt(::poll(reinterpret_cast<pollfd *>(fds),
                                        static_cast<nfds_t>(n), timeout_ms)));
  // A timeout arrives here as 0 and is a success, not an error.
  return Ok(static_cast<usize>(ready));
}

} // namespace velk::std::sys::syscall::posix
