// The errno-to-kind table. The numbers are the Linux generic ones, shared by
// aarch64 and x86_64.
#include "std/src/sys/pal/posix/decode_error_kind.h"

#include "std/src/io/error.h"

#include <errno.h>

namespace velk::std::sys::pal::posix {

using io::error::ErrorKind;

// Each pair names one number; a switch with both would not compile.
static_assert(EWOULDBLOCK == EAGAIN);
static_assert(ENOTSUP == EOPNOTSUPP);

// The mapping is many-to-one, so a kind cannot be turned back into its number: ENOSYS and
// EOPNOTSUPP both become Unsupported. Code that depends on the exact cause compares raw_os_error()
// instead, as cvt_r does for EINTR.
ErrorKind decode_error_kind(io::error::RawOsError code) {
  switch (code) {
  case E2BIG:
    return ErrorKind::ArgumentListTooLong;
  case EADDRINUSE:
    return ErrorKind::AddrInUse;
  case EADDRNOTAVAIL:
    return ErrorKind::AddrNotAvailable;
  case EBUSY:
    return ErrorKind::ResourceBusy;
  case ECONNABORTED:
    return ErrorKind::ConnectionAborted;
  case ECONNREFUSED:
    return ErrorKind::ConnectionRefused;
  case ECONNRESET:
    return ErrorKind::ConnectionReset;
  case EDEADLK:
    return ErrorKind::Deadlock;
  case EDQUOT:
    return ErrorKind::QuotaExceeded;
  case EEXIST:
    return ErrorKind::AlreadyExists;
  case EFBIG:
    return ErrorKind::FileTooLarge;
  case EHOSTUNREACH:
    return ErrorKind::HostUnreachable;
  case EINTR:
    return ErrorKind::Interrupted;
  case EINVAL:
    return ErrorKind::InvalidInput;
  case EISDIR:
    return ErrorKind::IsADirectory;
  case ELOOP:
    return ErrorKind::FilesystemLoop;
  case ENOENT:
    return ErrorKind::NotFound;
  case ENOMEM:
    return ErrorKind::OutOfMemory;
  case ENOSPC:
    return ErrorKind::StorageFull;
  case ENOSYS:
    return ErrorKind::Unsupported;
  case EMLINK:
    return ErrorKind::TooManyLinks;
  case ENAMETOOLONG:
    return ErrorKind::InvalidFilename;
  case ENETDOWN:
    return ErrorKind::NetworkDown;
  case ENETUNREACH:
    return ErrorKind::NetworkUnreachable;
  case ENOTCONN:
    return ErrorKind::NotConnected;
  case ENOTDIR:
    return ErrorKind::NotADirectory;
  case ENOTEMPTY:
    return ErrorKind::DirectoryNotEmpty;
  case EPIPE:
    return ErrorKind::BrokenPipe;
  case EROFS:
    return ErrorKind::ReadOnlyFilesystem;
  case ESPIPE:
    return ErrorKind::NotSeekable;
  case ESTALE:
    return ErrorKind::StaleNetworkFileHandle;
  case ETIMEDOUT:
    return ErrorKind::TimedOut;
  case ETXTBSY:
    return ErrorKind::ExecutableFileBusy;
  case EXDEV:
    return ErrorKind::CrossesDevices;
  case EINPROGRESS:
    return ErrorKind::InProgress;
  // Two numbers share this kind, so a call refused by a filter with EPERM looks the same here as a
  // file whose mode denies access with EACCES.
  case EACCES:
  case EPERM:
    return ErrorKind::PermissionDenied;
  // Also serves EWOULDBLOCK, which the assertion above ties to the same value.
  case EAGAIN:
    return ErrorKind::WouldBlock;
  // Also serves ENOTSUP. It yields the same kind as ENOSYS, whose label stands apart further up.
  case EOPNOTSUPP:
    return ErrorKind::Unsupported;
  // Keeps the function total over the whole integer range: EBADF, EIO and EOVERFLOW, for instance,
  // have no label and end here, as does a number added by a later kernel.
  default:
    return ErrorKind::Uncategorized;
  }
}

} // namespace velk::std::sys::pal::posix
