// `io::Error`, the error value of every operation that talks to the
// operating system, and `ErrorKind`, the closed list of its categories.
//
// An `io::Error` is one machine word (see error/repr_bitpacked.h) holding an
// OS error number, a bare kind, a pointer to a static (kind, message) record
// or a pointer to a heap record with a caller-supplied error object. Only the
// last form allocates; a result holding nothing or an error is the word
// alone.
//
//   io::Result<usize> read_some(int fd, Slice<u8> buf) {
//     isize n = ::read(fd, buf.as_ptr(), buf.len());  // inside std/src/sys/
//     if (n == -1) return Err(io::Error::last_os_error());
//     return Ok(static_cast<usize>(n));
//   }
//
//   io::Error e(io::ErrorKind::InvalidInput, "negative length");
//   e.kind();                                          // InvalidInput
//   io::Error::from_static_message(
//       io::error::const_errors::READ_EXACT_EOF);      // no allocation
#pragma once

#include "alloc/src/string.h"
#include "core/src/cxx/concepts.h"
#include "core/src/cxx/construct_at.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/str/str.h"
#include "std/src/io/error/error_object.h"
#include "std/src/io/error/fwd.h"
#include "std/src/io/error/repr_bitpacked.h"

namespace velk::alloc::ffi::c_str {
class NulError;
} // namespace velk::alloc::ffi::c_str

namespace velk::std::io::error {

// The category of an I/O error. The numbering is part of the error
// representation (bare-kind words and static records store it) and never
// changes. OS error numbers map onto kinds through
// `sys::pal::posix::decode_error_kind`; kinds that no OS number produces are
// reported only by the library's own errors.
enum class ErrorKind : u8 {
  // A file, directory or other named entity does not exist (ENOENT).
  NotFound = 0,
  // The caller lacks the privilege for the operation (EPERM, EACCES).
  PermissionDenied = 1,
  // The remote end refused the connection (ECONNREFUSED).
  ConnectionRefused = 2,
  // The remote end reset the connection (ECONNRESET).
  ConnectionReset = 3,
  // No route to the remote host (EHOSTUNREACH).
  HostUnreachable = 4,
  // No route to the remote network (ENETUNREACH).
  NetworkUnreachable = 5,
  // The connection was aborted locally (ECONNABORTED).
  ConnectionAborted = 6,
  // The socket is not connected (ENOTCONN).
  NotConnected = 7,
  // The local address is already bound (EADDRINUSE).
  AddrInUse = 8,
  // The address is not available on this machine (EADDRNOTAVAIL).
  AddrNotAvailable = 9,
  // The network is down (ENETDOWN).
  NetworkDown = 10,
  // The other end of a pipe or socket is closed (EPIPE).
  BrokenPipe = 11,
  // A file or other entity that had to be new already exists (EEXIST).
  AlreadyExists = 12,
  // A non-blocking operation would have to wait (EAGAIN).
  WouldBlock = 13,
  // A path component that must be a directory is not one (ENOTDIR).
  NotADirectory = 14,
  // A directory was given where a non-directory is needed (EISDIR).
  IsADirectory = 15,
  // Removing a directory that still has entries (ENOTEMPTY).
  DirectoryNotEmpty = 16,
  // Writing to a read-only file system or medium (EROFS).
  ReadOnlyFilesystem = 17,
  // Too many symbolic links, or a loop, while resolving a path (ELOOP).
  FilesystemLoop = 18,
  // A network file handle is no longer valid (ESTALE).
  StaleNetworkFileHandle = 19,
  // An argument was invalid (EINVAL), or the library refused its input.
  InvalidInput = 20,
  // Data read was malformed for the operation, such as invalid UTF-8.
  InvalidData = 21,
  // The operation ran out of time (ETIMEDOUT).
  TimedOut = 22,
  // A write accepted no bytes although some remained to be written.
  WriteZero = 23,
  // The storage device is full (ENOSPC).
  StorageFull = 24,
  // Seeking on a pipe, socket or other unseekable file (ESPIPE).
  NotSeekable = 25,
  // A disk quota is exhausted (EDQUOT).
  QuotaExceeded = 26,
  // A file would exceed the largest allowed size (EFBIG).
  FileTooLarge = 27,
  // A resource is in use and cannot be taken now (EBUSY).
  ResourceBusy = 28,
  // Writing or executing a file that is being executed (ETXTBSY).
  ExecutableFileBusy = 29,
  // Waiting would deadlock (EDEADLK).
  Deadlock = 30,
  // A link or rename across file systems (EXDEV).
  CrossesDevices = 31,
  // A file has too many links (EMLINK).
  TooManyLinks = 32,
  // A file name is too long or otherwise unacceptable (ENAMETOOLONG).
  InvalidFilename = 33,
  // The argument list of a new program is too long (E2BIG).
  ArgumentListTooLong = 34,
  // A signal interrupted the call (EINTR); the call may be repeated.
  Interrupted = 35,
  // The operation is not supported here (ENOSYS, EOPNOTSUPP).
  Unsupported = 36,
  // The input ended before the operation had all the bytes it needs.
  UnexpectedEof = 37,
  // Memory ran out (ENOMEM), or a buffer could not be allocated.
  OutOfMemory = 38,
  // A non-blocking operation has started and not yet finished
  // (EINPROGRESS).
  InProgress = 39,
  // A custom error that fits no other kind; never produced by the library.
  Other = 40,
  // Any error without a kind of its own, including unknown OS numbers.
  Uncategorized = 41,
};

inline constexpr u8 ERROR_KIND_COUNT = 42;

// The fixed description of `kind`, such as "entity not found".
[[nodiscard]] VELK_EXPORT Str as_str(ErrorKind kind);
// The name of `kind`, such as "NotFound".
[[nodiscard]] VELK_EXPORT Str name(ErrorKind kind);

// A static (message, kind) record behind a tag-0 error. Each site that
// reports one owns its record, in read-only data; it is never freed.
struct SimpleMessage {
  Str message;
  ErrorKind kind;
};

// The heap record behind a tag-1 error: the error object, then its kind.
struct Custom {
  ErrorObject error;
  ErrorKind kind;
};

static_assert(alignof(SimpleMessage) >= 4 && alignof(Custom) >= 4,
              "record addresses must leave the two tag bits free");
static_assert(sizeof(Custom) == 24 && alignof(Custom) == 8);

// The error object of `Error(kind, text)`: an owned copy of the text.
struct StringError {
  velk::alloc::string::String text;
};

// The error value. Move-only: a custom error owns its heap record, which is
// freed exactly once, when the value that holds it last is dropped.
class [[nodiscard]] Error {
public:
  // `Error::new`: a custom error whose object is a copy of `message` (its
  // `Display` writes the text). Allocates; running out of memory does not
  // return.
  VELK_EXPORT Error(ErrorKind kind, Str message);
  // The same, taking over the buffer of `message` instead of copying it.
  VELK_EXPORT Error(ErrorKind kind, velk::alloc::string::String message);

  // `Error::new` with an error object of any type: the value is moved to the
  // heap and carried with `kind`. Allocates.
  template <ErrorObjectType E>
  requires(!cxx::is_same_v<E, Str> &&
           !cxx::is_same_v<E, velk::alloc::string::String> &&
           !cxx::is_pointer_v<E>) Error(ErrorKind kind, E error)
      : Error(_new(kind, ErrorObject::from(static_cast<E &&>(error)))) {}

  // A custom error from an owned error object. Allocates the 24-byte record;
  // running out of memory does not return.
  [[nodiscard]] VELK_EXPORT static Error _new(ErrorKind kind,
                                              ErrorObject error);

  // A bare-kind error: no message, no allocation.
  explicit Error(ErrorKind kind)
      : repr(repr_bitpacked::ErrorData::simple(kind)) {}

  // The error of OS error number `code`.
  [[nodiscard]] static Error from_raw_os_error(RawOsError code) {
    return Error(repr_bitpacked::Repr(repr_bitpacked::ErrorData::os(code)));
  }

  // The error of the calling thread's errno; call it right after the failing
  // call, before anything else can change errno.
  [[nodiscard]] VELK_EXPORT static Error last_os_error();

  // The error of a static record (a "constant error"); no allocation.
  [[nodiscard]] static Error from_static_message(const SimpleMessage &message) {
    return Error(repr_bitpacked::Repr(
        repr_bitpacked::ErrorData::from_simple_message(message)));
  }

  // The error of a C-string conversion that met a NUL byte inside its data:
  // the rejected bytes are released with `error` and the result is the
  // constant error "data provided contains a nul byte" (InvalidInput).
  [[nodiscard]] VELK_EXPORT static Error
  from_nul_error(velk::alloc::ffi::c_str::NulError error);

  Error(Error &&other) noexcept : repr(other.repr) {
    other.repr = repr_bitpacked::Repr::from_word(ZERO_WORD);
  }
  Error &operator=(Error &&other) noexcept {
    if (this != &other) {
      drop_custom();
      repr = other.repr;
      other.repr = repr_bitpacked::Repr::from_word(ZERO_WORD);
    }
    return *this;
  }
  Error(const Error &) = delete;
  Error &operator=(const Error &) = delete;
  ~Error() { drop_custom(); }

  // The category: the stored kind of a record or bare-kind error, or the
  // kind its number maps to for an OS error.
  [[nodiscard]] VELK_EXPORT ErrorKind kind() const;

  // The OS error number, for an OS error only.
  [[nodiscard]] Option<RawOsError> raw_os_error() const {
    repr_bitpacked::ErrorData d = data();
    if (d.tag != repr_bitpacked::ErrorData::Tag::Os)
      return None;
    return Some(d.code);
  }

  // Whether the kind is Interrupted: for an OS error, whether it is EINTR,
  // the one failure a restartable call repeats.
  [[nodiscard]] VELK_EXPORT bool is_interrupted() const;

  // The custom error object's own source; None for every other form.
  [[nodiscard]] VELK_EXPORT Option<ErrorRef> source() const;
  // The custom error object's own cause; None for every other form.
  [[nodiscard]] VELK_EXPORT Option<ErrorRef> cause() const;

  // The decoded representation (the custom record stays owned by *this).
  [[nodiscard]] repr_bitpacked::ErrorData data() const {
    return repr_bitpacked::decode_repr(repr.word());
  }

private:
  friend struct core::result::ZeroNiche<Error>;

  // The word of no error: a moved-from value, or success inside a result.
  static constexpr usize ZERO_WORD = 0;

  explicit Error(repr_bitpacked::Repr r) : repr(r) {}

  void drop_custom() {
    if ((repr.word() & repr_bitpacked::TAG_MASK) == repr_bitpacked::TAG_CUSTOM)
      free_custom(data().custom);
  }
  VELK_EXPORT static void free_custom(Custom *custom);

  repr_bitpacked::Repr repr;
};

static_assert(sizeof(Error) == sizeof(void *));

} // namespace velk::std::io::error

// An error word is never zero, so `Result<Unit, io::Error>` is one word with
// zero meaning success.
template <> struct velk::core::result::ZeroNiche<velk::std::io::error::Error> {
  static constexpr bool value = true;
  static bool is_zero(const velk::std::io::error::Error *e) {
    return e->repr.word() == velk::std::io::error::Error::ZERO_WORD;
  }
  static void set_zero(velk::std::io::error::Error *e) {
    __builtin_memset(static_cast<void *>(e), 0, sizeof(*e));
  }
  // A result whose error was moved out holds a bare `Uncategorized` error.
  static void set_moved_from(velk::std::io::error::Error *e) {
    cxx::construct_at(e, velk::std::io::error::ErrorKind::Uncategorized);
  }
};

namespace velk::std::io {

using error::Error;
using error::ErrorKind;

// The result of an I/O operation.
template <class T> using Result = core::result::Result<T, Error>;

static_assert(sizeof(Result<Unit>) == sizeof(void *));

} // namespace velk::std::io

namespace velk::core::fmt {

// The text, padded by the options.
template <> struct Display<std::io::error::StringError> {
  static Result fmt(const std::io::error::StringError &e, Formatter &f);
};
// The text as a quoted string.
template <> struct Debug<std::io::error::StringError> {
  static Result fmt(const std::io::error::StringError &e, Formatter &f);
};

// The kind's description, such as "entity not found".
template <> struct Display<std::io::error::ErrorKind> {
  VELK_EXPORT static Result fmt(const std::io::error::ErrorKind &kind,
                                Formatter &f);
};
// The kind's name, such as "NotFound".
template <> struct Debug<std::io::error::ErrorKind> {
  VELK_EXPORT static Result fmt(const std::io::error::ErrorKind &kind,
                                Formatter &f);
};

// A constant error writes its message padded by `f`'s options, a custom
// error its object's `Display` with `f`; an OS error writes the C library's
// text and " (os error N)", and a bare kind its description, both with fresh
// options.
template <> struct Display<std::io::error::Error> {
  VELK_EXPORT static Result fmt(const std::io::error::Error &e, Formatter &f);
};

// By representation: 'Error { kind: K, message: "..." }' for a constant
// error, 'Custom { kind: K, error: ... }' with the object's debug form,
// 'Os { code: N, kind: K, message: "..." }' with the C library's text, and
// 'Kind(K)' for a bare kind.
template <> struct Debug<std::io::error::Error> {
  VELK_EXPORT static Result fmt(const std::io::error::Error &e, Formatter &f);
};

} // namespace velk::core::fmt
