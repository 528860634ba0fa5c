// ErrorKind: numbering, names and descriptions, and the OS error-number
// mapping.
#include "std/src/io/error.h"
#include "std/src/sys/pal/posix/decode_error_kind.h"

#include "tests/std/io/render.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <set>
#include <string>

namespace {

using velk::std::io::ErrorKind;

// Each row is checked three ways: the enumerator's integer value against the written number, the
// two lookup functions against the texts, and the Display and Debug output against the same texts.
struct KindCase {
  ErrorKind kind;
  // Written out by hand instead of taken from the row's position, so an enumerator inserted in the
  // middle of the enum makes each later row fail. If something new took the place of TimedOut, for
  // example, TimedOut would become 23 while its row still says 22.
  int number;
  // The identifier as spelled in the enum. It is expected both from name() and from Debug
  // rendering, and it labels the row in failure output.
  const char *name;
  // The human-readable text, expected both from as_str() and from Display rendering.
  const char *description;
};

// The rows run from 0 to 41 without a gap, 42 in all. A new kind needs its own row here, because
// the first test compares the row count with ERROR_KIND_COUNT before it looks at any row.
constexpr KindCase KIND_CASES[] = {
    {ErrorKind::NotFound, 0, "NotFound", "entity not found"},
    {ErrorKind::PermissionDenied, 1, "PermissionDenied", "permission denied"},
    {ErrorKind::ConnectionRefused, 2, "ConnectionRefused",
     "connection refused"},
    {ErrorKind::ConnectionReset, 3, "ConnectionReset", "connection reset"},
    {ErrorKind::HostUnreachable, 4, "HostUnreachable", "host unreachable"},
    {ErrorKind::NetworkUnreachable, 5, "NetworkUnreachable",
     "network unreachable"},
    {ErrorKind::ConnectionAborted, 6, "ConnectionAborted",
     "connection aborted"},
    {ErrorKind::NotConnected, 7, "NotConnected", "not connected"},
    {ErrorKind::AddrInUse, 8, "AddrInUse", "address in use"},
    {ErrorKind::AddrNotAvailable, 9, "AddrNotAvailable",
     "address not available"},
    {ErrorKind::NetworkDown, 10, "NetworkDown", "network down"},
    {ErrorKind::BrokenPipe, 11, "BrokenPipe", "broken pipe"},
    {ErrorKind::AlreadyExists, 12, "AlreadyExists", "entity already exists"},
    {ErrorKind::WouldBlock, 13, "WouldBlock", "operation would block"},
    {ErrorKind::NotADirectory, 14, "NotADirectory", "not a directory"},
    {ErrorKind::IsADirectory, 15, "IsADirectory", "is a directory"},
    {ErrorKind::DirectoryNotEmpty, 16, "DirectoryNotEmpty",
     "directory not empty"},
    {ErrorKind::ReadOnlyFilesystem, 17, "ReadOnlyFilesystem",
     "read-only filesystem or storage medium"},
    {ErrorKind::FilesystemLoop, 18, "FilesystemLoop",
     "filesystem loop or indirection limit (e.g. symlink loop)"},
    {ErrorKind::StaleNetworkFileHandle, 19, "StaleNetworkFileHandle",
     "stale network file handle"},
    {ErrorKind::InvalidInput, 20, "InvalidInput", "invalid input parameter"},
    {ErrorKind::InvalidData, 21, "InvalidData", "invalid data"},
    {ErrorKind::TimedOut, 22, "TimedOut", "timed out"},
    {ErrorKind::WriteZero, 23, "WriteZero", "write zero"},
    {ErrorKind::StorageFull, 24, "StorageFull", "no storage space"},
    {ErrorKind::NotSeekable, 25, "NotSeekable", "seek on unseekable file"},
    {ErrorKind::QuotaExceeded, 26, "QuotaExceeded", "quota exceeded"},
    {ErrorKind::FileTooLarge, 27, "FileTooLarge", "file too large"},
    {ErrorKind::ResourceBusy, 28, "ResourceBusy", "resource busy"},
    {ErrorKind::ExecutableFileBusy, 29, "ExecutableFileBusy",
     "executable file busy"},
    {ErrorKind::Deadlock, 30, "Deadlock", "deadlock"},
    {ErrorKind::CrossesDevices, 31, "CrossesDevices",
     "cross-device link or rename"},
    {ErrorKind::TooManyLinks, 32, "TooManyLinks", "too many links"},
    {ErrorKind::InvalidFilename, 33, "InvalidFilename", "invalid filename"},
    {ErrorKind::ArgumentListTooLong, 34, "ArgumentListTooLong",
     "argument list too long"},
    {ErrorKind::Interrupted, 35, "Interrupted", "operation interrupted"},
    {ErrorKind::Unsupported, 36, "Unsupported", "unsupported"},
    {ErrorKind::UnexpectedEof, 37, "UnexpectedEof", "unexpected end of file"},
    {ErrorKind::OutOfMemory, 38, "OutOfMemory", "out of memory"},
    {ErrorKind::InProgress, 39, "InProgress", "in progress"},
    {ErrorKind::Other, 40, "Other", "other error"},
    {ErrorKind::Uncategorized, 41, "Uncategorized", "uncategorized error"},
};

TEST(ErrorKind, NumbersNamesAndDescriptions) {
  // Fatal on purpose: the loop below visits only kinds that have a row, so a kind without one
  // would otherwise go unnoticed. It also fails if a row is listed twice.
  ASSERT_EQ(std::size(KIND_CASES), velk::std::io::error::ERROR_KIND_COUNT);
  for (const KindCase &c : KIND_CASES) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<int>(c.kind), c.number);
    EXPECT_EQ(velk::std::io::error::name(c.kind), velk::Str(c.name));
    EXPECT_EQ(velk::std::io::error::as_str(c.kind), velk::Str(c.description));
  }
}

TEST(ErrorKind, DisplayWritesDescriptionAndDebugWritesName) {
  // Each kind is rendered once with default options and once with options that would visibly alter
  // the text if they were applied.
  for (const KindCase &c : KIND_CASES) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(io_test::display(c.kind), c.description);
    EXPECT_EQ(io_test::render<velk::core::fmt::Debug>(c.kind), c.name);
    // Both go straight to the sink: width and precision do not apply.
    velk::core::fmt::FormattingOptions o = io_test::with_width(70);
    // Precision 2 would cut "timed out" to "ti", and width 70 would then add 68 spaces. The
    // longest description has 56 characters, so the width exceeds every text in the table and
    // padding could not go unnoticed.
    o.set_precision(velk::Some(velk::u16{2}));
    EXPECT_EQ(io_test::display(c.kind, o), c.description);
    EXPECT_EQ(io_test::render<velk::core::fmt::Debug>(c.kind, o), c.name);
  }
}

// The header constant and the literal number are kept apart so that a platform with other
// numbering is reported as such, and not as a wrong mapping.
struct ErrnoCase {
  int constant; // from the C library's headers
  int number;   // the Linux generic numbering
  // The kind expected for the number. Several numbers may share one, as 1 and 13 both give
  // PermissionDenied, and 38 and 95 both give Unsupported.
  ErrorKind kind;
};

// Two names may stand for one number: EAGAIN and EWOULDBLOCK are both 11, EOPNOTSUPP and ENOTSUP
// both 95. Such rows must agree on the kind, since the decoder sees only the number. Adding a row
// here also takes its number out of the Uncategorized check further down.
constexpr ErrnoCase ERRNO_CASES[] = {
    {EPERM, 1, ErrorKind::PermissionDenied},
    {ENOENT, 2, ErrorKind::NotFound},
    {EINTR, 4, ErrorKind::Interrupted},
    {E2BIG, 7, ErrorKind::ArgumentListTooLong},
    {EAGAIN, 11, ErrorKind::WouldBlock},
    {EWOULDBLOCK, 11, ErrorKind::WouldBlock},
    {ENOMEM, 12, ErrorKind::OutOfMemory},
    {EACCES, 13, ErrorKind::PermissionDenied},
    {EBUSY, 16, ErrorKind::ResourceBusy},
    {EEXIST, 17, ErrorKind::AlreadyExists},
    {EXDEV, 18, ErrorKind::CrossesDevices},
    {ENOTDIR, 20, ErrorKind::NotADirectory},
    {EISDIR, 21, ErrorKind::IsADirectory},
    {EINVAL, 22, ErrorKind::InvalidInput},
    {ETXTBSY, 26, ErrorKind::ExecutableFileBusy},
    {EFBIG, 27, ErrorKind::FileTooLarge},
    {ENOSPC, 28, ErrorKind::StorageFull},
    {ESPIPE, 29, ErrorKind::NotSeekable},
    {EROFS, 30, ErrorKind::ReadOnlyFilesystem},
    {EMLINK, 31, ErrorKind::TooManyLinks},
    {EPIPE, 32, ErrorKind::BrokenPipe},
    {EDEADLK, 35, ErrorKind::Deadlock},
    {ENAMETOOLONG, 36, ErrorKind::InvalidFilename},
    {ENOSYS, 38, ErrorKind::Unsupported},
    {ENOTEMPTY, 39, ErrorKind::DirectoryNotEmpty},
    {ELOOP, 40, ErrorKind::FilesystemLoop},
    {EOPNOTSUPP, 95, ErrorKind::Unsupported},
    {ENOTSUP, 95, ErrorKind::Unsupported},
    {EADDRINUSE, 98, ErrorKind::AddrInUse},
    {EADDRNOTAVAIL, 99, ErrorKind::AddrNotAvailable},
    {ENETDOWN, 100, ErrorKind::NetworkDown},
    {ENETUNREACH, 101, ErrorKind::NetworkUnreachable},
    {ECONNABORTED, 103, ErrorKind::ConnectionAborted},
    {ECONNRESET, 104, ErrorKind::ConnectionReset},
    {ENOTCONN, 107, ErrorKind::NotConnected},
    {ETIMEDOUT, 110, ErrorKind::TimedOut},
    {ECONNREFUSED, 111, ErrorKind::ConnectionRefused},
    {EHOSTUNREACH, 113, ErrorKind::HostUnreachable},
    {EINPROGRESS, 115, ErrorKind::InProgress},
    {ESTALE, 116, ErrorKind::StaleNetworkFileHandle},
    {EDQUOT, 122, ErrorKind::QuotaExceeded},
};

// Both checks in the loop are non-fatal, so one run lists each row that disagrees instead of
// stopping at the first.
TEST(DecodeErrorKind, MapsEveryNumberOfTheTable) {
  for (const ErrnoCase &c : ERRNO_CASES) {
    SCOPED_TRACE(c.number);
    // The table is written in the generic numbering; the target must use it.
    EXPECT_EQ(c.constant, c.number);
    // The literal number is passed, not the header constant, so the mapping is tested even when
    // the numbering check above fails.
    EXPECT_EQ(velk::std::sys::pal::posix::decode_error_kind(c.number), c.kind);
  }
}

// Covers the complement of the table: a number given a kind in the decoder but no row in
// ERRNO_CASES fails here, so the two have to be changed together.
TEST(DecodeErrorKind, EveryOtherNumberIsUncategorized) {
  // A set lets the shared numbers 11 and 95 collapse to one entry each and makes the lookup in the
  // loop simple.
  std::set<int> mapped;
  for (const ErrnoCase &c : ERRNO_CASES)
    mapped.insert(c.number);
  // All real error numbers and a margin on both sides.
  for (int code = -200; code <= 300; ++code) {
    // Mapped numbers were checked by the previous test. What remains includes 0, the negative
    // numbers and the gaps between mapped ones, such as 3 or 123.
    if (mapped.count(code) != 0)
      continue;
    SCOPED_TRACE(code);
    // Negative codes must not be read by magnitude: 2 decodes to NotFound, but -2 has to stay
    // Uncategorized.
    EXPECT_EQ(velk::std::sys::pal::posix::decode_error_kind(code),
              ErrorKind::Uncategorized);
  }
  // Values far outside the range above, up to the limits of int. INT_MIN + 1 has 1 in its low 16
  // bits, so a decoder that narrowed its argument to 16 bits would take it for EPERM and fail
  // here.
  for (int code : {INT_MIN, INT_MIN + 1, -4095, 4095, 65536, INT_MAX}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(velk::std::sys::pal::posix::decode_error_kind(code),
              ErrorKind::Uncategorized);
  }
}

} // namespace
