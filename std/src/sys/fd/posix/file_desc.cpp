// The descriptor calls of FileDesc. Each wrapper makes exactly one call and
// consults the fault-injection seam first
// (std/src/sys/fault_injection/fault_injection.h).
#include "std/src/sys/fd/posix/file_desc.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <unistd.h>

#include "core/src/fmt/format_args.h"
#include "std/src/sys/fault_injection/fault_injection.h"
#include "std/src/sys/fd/raw.h"
#include "std/src/sys/pal/posix/cvt.h"

namespace velk::std::sys::fd {

using pal::posix::cvt;
namespace fi = sys::fault_injection;

io::Result<i32> raw::dup_cloexec(i32 fd) {
  return cvt(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
}

void raw::close(i32 fd) { (void)::close(fd); }

bool raw::is_terminal(i32 fd) { return ::isatty(fd) == 1; }

namespace posix {

static usize clamp(usize len) { return len < READ_LIMIT ? len : READ_LIMIT; }
static int iov_count(usize n) {
  return static_cast<int>(n < max_iov() ? n : max_iov());
}
static std::io::Result<usize> count(ssize_t n) {
  VELK_TRY_ASSIGN(ssize_t got, cvt(n));
  return Ok(static_cast<usize>(got));
}
static std::io::Error injected(int e) {
  return std::io::Error::from_raw_os_error(e);
}

// The view count and the byte budget a vectored call may use after the
// seam's verdict: a short verdict keeps only a prefix of the first view.
struct Gather {
  int count;
  bool shortened;
  usize first_len;
};
template <class V> static Gather gather(Slice<V> bufs, fi::Op op) {
  usize total = 0;
  for (const V &b : bufs)
    total += b.len();
  fi::Verdict v = fi::check(op, total);
  if (v.error != 0)
    return Gather{-v.error, false, 0};
  if (v.max_len < total && !bufs.is_empty())
    return Gather{1, true,
                  v.max_len < bufs[0].len() ? v.max_len : bufs[0].len()};
  return Gather{iov_count(bufs.len()), false, 0};
}

std::io::Result<usize> FileDesc::read(Slice<u8> buf) const {
  fi::Verdict v = fi::check(fi::Op::Read, buf.len());
  if (v.error != 0)
    return Err(injected(v.error));
  return count(::read(as_raw_fd(), buf.as_ptr(), clamp(v.max_len)));
}

std::io::Result<Unit> FileDesc::read_buf(std::io::BorrowedCursor cursor) const {
  fi::Verdict v = fi::check(fi::Op::Read, cursor.capacity());
  if (v.error != 0)
    return Err(injected(v.error));
  VELK_TRY_ASSIGN(
      usize n, count(::read(as_raw_fd(), cursor.as_ptr(), clamp(v.max_len))));
  cursor.advance_unchecked(n);
  return Ok();
}

std::io::Result<usize>
FileDesc::read_vectored(Slice<std::io::IoSliceMut> bufs) const {
  Gather g = gather(bufs, fi::Op::Read);
  if (g.count < 0)
    return Err(injected(-g.count));
  if (g.shortened) {
    std::io::IoSliceMut first(bufs[0].as_mut_slice().to(g.first_len));
    return count(
        ::readv(as_raw_fd(), reinterpret_cast<const iovec *>(&first), 1));
  }
  return count(::readv(
      as_raw_fd(), reinterpret_cast<const iovec *>(bufs.as_ptr()), g.count));
}

std::io::Result<usize> FileDesc::read_at(Slice<u8> buf, u64 offset) const {
  fi::Verdict v = fi::check(fi::Op::Read, buf.len());
  if (v.error != 0)
    return Err(injected(v.error));
  return count(::pread64(as_raw_fd(), buf.as_ptr(), clamp(v.max_len),
                         static_cast<off64_t>(offset)));
}

std::io::Result<Unit> FileDesc::read_buf_at(std::io::BorrowedCursor cursor,
                                            u64 offset) const {
  fi::Verdict v = fi::check(fi::Op::Read, cursor.capacity());
  if (v.error != 0)
    return Err(injected(v.error));
  VELK_TRY_ASSIGN(
      usize n, count(::pread64(as_raw_fd(), cursor.as_ptr(), clamp(v.max_len),
                               static_cast<off64_t>(offset))));
  cursor.advance_unchecked(n);
  return Ok();
}

std::io::Result<usize>
FileDesc::read_vectored_at(Slice<std::io::IoSliceMut> bufs, u64 offset) const {
  Gather g = gather(bufs, fi::Op::Read);
  if (g.count < 0)
    return Err(injected(-g.count));
  if (g.shortened) {
    std::io::IoSliceMut first(bufs[0].as_mut_slice().to(g.first_len));
    return count(::preadv(as_raw_fd(), reinterpret_cast<const iovec *>(&first),
                          1, static_cast<off_t>(offset)));
  }
  return count(::preadv(as_raw_fd(),
                        reinterpret_cast<const iovec *>(bufs.as_ptr()), g.count,
                        static_cast<off_t>(offset)));
}

std::io::Result<usize> FileDesc::write(Slice<const u8> buf) const {
  fi::Verdict v = fi::check(fi::Op::Write, buf.len());
  if (v.error != 0)
    return Err(injected(v.error));
  return count(::write(as_raw_fd(), buf.as_ptr(), clamp(v.max_len)));
}

std::io::Result<usize>
FileDesc::write_vectored(Slice<const std::io::IoSlice> bufs) const {
  Gather g = gather(bufs, fi::Op::WriteVectored);
  if (g.count < 0)
    return Err(injected(-g.count));
  if (g.shortened) {
    std::io::IoSlice first(bufs[0].as_slice().to(g.first_len));
    return count(
        ::writev(as_raw_fd(), reinterpret_cast<const iovec *>(&first), 1));
  }
  return count(::writev(
      as_raw_fd(), reinterpret_cast<const iovec *>(bufs.as_ptr()), g.count));
}

std::io::Result<usize> FileDesc::write_at(Slice<const u8> buf,
                                          u64 offset) const {
  fi::Verdict v = fi::check(fi::Op::Write, buf.len());
  if (v.error != 0)
    return Err(injected(v.error));
  return count(::pwrite64(as_raw_fd(), buf.as_ptr(), clamp(v.max_len),
                          static_cast<off64_t>(offset)));
}

std::io::Result<usize>
FileDesc::write_vectored_at(Slice<const std::io::IoSlice> bufs,
                            u64 offset) const {
  Gather g = gather(bufs, fi::Op::WriteVectored);
  if (g.count < 0)
    return Err(injected(-g.count));
  if (g.shortened) {
    std::io::IoSlice first(bufs[0].as_slice().to(g.first_len));
    return count(::pwritev(as_raw_fd(), reinterpret_cast<const iovec *>(&first),
                           1, static_cast<off_t>(offset)));
  }
  return count(::pwritev(as_raw_fd(),
                         reinterpret_cast<const iovec *>(bufs.as_ptr()),
                         g.count, static_cast<off_t>(offset)));
}

std::io::Result<Unit> FileDesc::set_cloexec() const {
  VELK_TRY_ASSIGN(int flags, cvt(::fcntl(as_raw_fd(), F_GETFD)));
  if ((flags & FD_CLOEXEC) == 0)
    VELK_TRY(cvt(::fcntl(as_raw_fd(), F_SETFD, flags | FD_CLOEXEC)));
  return Ok();
}

std::io::Result<Unit> FileDesc::set_nonblocking(bool on) const {
  int flag = on ? 1 : 0;
  VELK_TRY(cvt(::ioctl(as_raw_fd(), FIONBIO, &flag)));
  return Ok();
}

std::io::Result<FileDesc> FileDesc::duplicate() const {
  VELK_TRY_ASSIGN(OwnedFd fd, owned.try_clone());
  return Ok(FileDesc(static_cast<OwnedFd &&>(fd)));
}

} // namespace posix
} // namespace velk::std::sys::fd

namespace velk::core::fmt {

Result Debug<std::sys::fd::posix::FileDesc>::fmt(
    const std::sys::fd::posix::FileDesc &fd, Formatter &f) {
  // The descriptor it owns, in the owned descriptor's own form.
  int raw = fd.as_raw_fd();
  auto owned = [raw](Formatter &g) {
    return g.debug_struct_field1_finish("OwnedFd", "fd", raw);
  };
  return f.debug_tuple_field1_finish("FileDesc", DebugValue::from_fn(owned));
}

} // namespace velk::core::fmt
