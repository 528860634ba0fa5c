// The kernel copy calls.
//
// copy_file_range entered glibc in 2.27; a program may run on an older one,
// so the C library's function is a weak reference and the raw system call
// stands in when the loader did not find it.
#include "std/src/sys/syscall/posix/copy.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "std/src/sys/fault_injection/fault_injection.h"
#include "std/src/sys/syscall/posix/cvt.h"

#pragma weak copy_file_range

namespace velk::std::sys::syscall::posix {

namespace fi = sys::fault_injection;

// The seam for one call of `m` named `call` about to move `len` bytes: its
// error, or the length to pass on.
static io::Result<usize> seam(fi::Mechanism m, fi::Call call, usize len) {
  int refused = fi::refused(m);
  if (refused != 0)
    return Err(io::Error::from_raw_os_error(refused));
  fi::Verdict v = fi::check(call, len);
  if (v.error != 0)
    return Err(io::Error::from_raw_os_error(v.error));
  return Ok(v.max_len);
}

static io::Result<usize> count(isize n) {
  VELK_TRY_ASSIGN(isize got, cvt(n));
  return Ok(static_cast<usize>(got));
}

io::Result<usize> copy_file_range(RawFd in, RawFd out, usize len) {
  VELK_TRY_ASSIGN(usize n, seam(fi::Mechanism::CopyFileRange,
                                fi::Call::CopyFileRange, len));
  if (&::copy_file_range != nullptr)
    return count(::copy_file_range(in, nullptr, out, nullptr, n, 0));
  return count(::syscall(SYS_copy_file_range, in, nullptr, out, nullptr, n, 0));
}

io::Result<usize> sendfile(RawFd out, RawFd in, usize len) {
  VELK_TRY_ASSIGN(usize n,
                  seam(fi::Mechanism::Sendfile, fi::Call::Sendfile, len));
  return count(::sendfile64(out, in, nullptr, n));
}

io::Result<usize> splice(RawFd in, RawFd out, usize len) {
  VELK_TRY_ASSIGN(usize n, seam(fi::Mechanism::Splice, fi::Call::Splice, len));
  return count(::splice(in, nullptr, out, nullptr, n, 0));
}

} // namespace velk::std::sys::syscall::posix
