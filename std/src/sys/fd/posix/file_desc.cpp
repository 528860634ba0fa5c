// FileDesc over the descriptor wrappers of std/src/sys/syscall/posix/fd.h,
// which consult the fault-injection seam: counts clamped to READ_LIMIT,
// views to max_iov().
#include "std/src/sys/fd/posix/file_desc.h"

#include <fcntl.h>

#include "core/src/fmt/format_args.h"
#include "std/src/sys/fd/raw.h"
#include "std/src/sys/syscall/posix/fd.h"

namespace velk::std::sys::fd {

namespace sc = sys::syscall::posix;

// The lower bound of 3 keeps a duplicate out of the slot of a standard stream that has been
// closed.
io::Result<i32> raw::dup_cloexec(i32 fd) {
  return sc::fcntl_dupfd_cloexec(fd, 3);
}

// The result is dropped: Linux releases the number even when close reports an error, so a retry
// could close a descriptor another thread has just opened.
void raw::close(i32 fd) { (void)sc::close(fd); }

// Every error reads as "not a terminal"; the caller cannot tell a closed number from an ordinary
// file.
bool raw::is_terminal(i32 fd) { return sc::isatty(fd).is_ok(); }

io::Result<Unit> raw::set_cloexec(i32 fd) {
  // F_SETFD replaces the whole flag word, so the current flags are read first and kept. When the
  // bit is already set, the second call is skipped.
  VELK_TRY_ASSIGN(i32 flags, sc::fcntl_getfd(fd));
  if ((flags & FD_CLOEXEC) == 0)
    VELK_TRY(sc::fcntl_setfd(fd, flags | FD_CLOEXEC));
  return Ok();
}

io::Result<Unit> raw::set_nonblocking(i32 fd, bool on) {
  return sc::ioctl_fionbio(fd, on);
}

namespace posix {

// A larger count could not be reported back in the signed result of read or write.
static usize clamp(usize len) { return len < READ_LIMIT ? len : READ_LIMIT; }
// The minimum is taken before the narrowing to int, so a huge count cannot wrap. Of 1500 views
// 1024 are passed; the caller sees the rest as a short transfer.
static int iov_count(usize n) {
  return static_cast<int>(n < max_iov() ? n : max_iov());
}

std::io::Result<usize> FileDesc::read(Slice<u8> buf) const {
  return sc::read(as_raw_fd(), buf.as_ptr(), clamp(buf.len()));
}

std::io::Result<Unit> FileDesc::read_buf(std::io::BorrowedCursor cursor) const {
  // An error returns here, before the cursor moves, so the caller's cursor keeps its position.
  VELK_TRY_ASSIGN(usize n, sc::read(as_raw_fd(), cursor.as_ptr(),
                                    clamp(cursor.capacity())));
  // The kernel returns at most the count it was given, which is clamped to the cursor's capacity,
  // so the unchecked advance stays in bounds. At end of file n is 0 and the result is Ok with an
  // unmoved cursor.
  cursor.advance_unchecked(n);
  return Ok();
}

std::io::Result<usize>
FileDesc::read_vectored(Slice<std::io::IoSliceMut> bufs) const {
  // The views go to the kernel as an iovec array without conversion; the assertions in
  // iovec_layout.cpp keep that layout true.
  return sc::readv(as_raw_fd(), bufs.as_ptr(), iov_count(bufs.len()));
}

std::io::Result<usize> FileDesc::read_at(Slice<u8> buf, u64 offset) const {
  // Positional calls leave the file's shared position alone, so they do not disturb a read or
  // write on another handle.
  return sc::pread(as_raw_fd(), buf.as_ptr(), clamp(buf.len()), offset);
}

std::io::Result<Unit> FileDesc::read_buf_at(std::io::BorrowedCursor cursor,
                                            u64 offset) const {
  VELK_TRY_ASSIGN(usize n, sc::pread(as_raw_fd(), cursor.as_ptr(),
                                     clamp(cursor.capacity()), offset));
  cursor.advance_unchecked(n);
  return Ok();
}

std::io::Result<usize>
FileDesc::read_vectored_at(Slice<std::io::IoSliceMut> bufs, u64 offset) const {
  return sc::preadv(as_raw_fd(), bufs.as_ptr(), iov_count(bufs.len()), offset);
}

std::io::Result<usize> FileDesc::write(Slice<const u8> buf) const {
  return sc::write(as_raw_fd(), buf.as_ptr(), clamp(buf.len()));
}

std::io::Result<usize>
FileDesc::write_vectored(Slice<const std::io::IoSlice> bufs) const {
  return sc::writev(as_raw_fd(), bufs.as_ptr(), iov_count(bufs.len()));
}

std::io::Result<usize> FileDesc::write_at(Slice<const u8> buf,
                                          u64 offset) const {
  return sc::pwrite(as_raw_fd(), buf.as_ptr(), clamp(buf.len()), offset);
}

std::io::Result<usize>
FileDesc::write_vectored_at(Slice<const std::io::IoSlice> bufs,
                            u64 offset) const {
  return sc::pwritev(as_raw_fd(), bufs.as_ptr(), iov_count(bufs.len()), offset);
}

std::io::Result<Unit> FileDesc::set_cloexec() const {
  return raw::set_cloexec(as_raw_fd());
}

std::io::Result<Unit> FileDesc::set_nonblocking(bool on) const {
  return raw::set_nonblocking(as_raw_fd(), on);
}

// The duplicate is closed independently but shares the open file, so the file position and
// non-blocking mode are common to both handles.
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
  // The nested form is a closure so that it is written through whichever formatter the outer tuple
  // builder hands it.
  auto owned = [raw](Formatter &g) {
    return g.debug_struct_field1_finish("OwnedFd", "fd", raw);
  };
  return f.debug_tuple_field1_finish("FileDesc", DebugValue::from_fn(owned));
}

} // namespace velk::core::fmt
