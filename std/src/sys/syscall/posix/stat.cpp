// The file-status calls. statx entered glibc in 2.28: a weak reference,
// with the raw system call when the loader did not find it.
#include "std/src/sys/syscall/posix/stat.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "std/src/sys/fault_injection/fault_injection.h"
#include "std/src/sys/syscall/posix/cvt.h"

#pragma weak statx

namespace velk::std::sys::syscall::posix {

namespace fi = sys::fault_injection;

static io::Result<Unit> seam(fi::Call call) {
  fi::Verdict v = fi::check(call, 0);
  if (v.error != 0)
    return Err(io::Error::from_raw_os_error(v.error));
  return Ok();
}

io::Result<Unit> statx(RawFd dirfd, const char *path, i32 flags, u32 mask,
                       struct ::statx *buf) {
  int refused = fi::refused(fi::Mechanism::Statx);
  if (refused != 0)
    return Err(io::Error::from_raw_os_error(refused));
  VELK_TRY(seam(fi::Call::Statx));
  // The C library declares path and buffer non-null; a null one (the probe
  // that tells a refused statx from an ordinary error passes both) goes
  // to the kernel directly, which answers EFAULT.
  if (&::statx != nullptr && path != nullptr && buf != nullptr) {
    VELK_TRY(cvt(::statx(dirfd, path, flags, mask, buf)));
    return Ok();
  }
  VELK_TRY(cvt(::syscall(SYS_statx, dirfd, path, flags, mask, buf)));
  return Ok();
}

io::Result<Unit> fstat(RawFd fd, struct ::stat64 *buf) {
  VELK_TRY(seam(fi::Call::Fstat));
  VELK_TRY(cvt(::fstat64(fd, buf)));
  return Ok();
}

} // namespace velk::std::sys::syscall::posix
