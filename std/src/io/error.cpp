// Kinds, construction, queries and the text form of I/O errors.
#include "std/src/io/error.h"

#include "alloc/src/alloc/global.h"
#include "alloc/src/alloc/layout.h"
#include "alloc/src/borrow.h"
#include "alloc/src/ffi/c_str.h"
#include "alloc/src/string.h"
#include "core/src/cxx/construct_at.h"
#include "core/src/fmt/num.h"
#include "core/src/fmt/num_dec.h"
#include "core/src/fmt/text.h"
#include "std/src/io/error/const_errors.h"
#include "std/src/sys/pal/posix/decode_error_kind.h"
#include "std/src/sys/pal/posix/os.h"

namespace velk::std::io::error {

using repr_bitpacked::ErrorData;

namespace {
// The texts in place rather than behind pointers: a table of pointers is
// relocated by the dynamic loader at every start of every program, for
// texts that only an error message needs.
struct KindText {
  // Each size is the longest text plus its NUL: "StaleNetworkFileHandle" is 22 characters, so 23
  // bytes, and the symlink-loop description is 56, so 57. A longer text does not compile until the
  // array grows, and every row grows with it.
  char name[23];
  char description[57];
};
} // namespace

// Indexed by kind number.
static constexpr KindText KIND_TEXTS[ERROR_KIND_COUNT] = {
    {"NotFound", "entity not found"},
    {"PermissionDenied", "permission denied"},
    {"ConnectionRefused", "connection refused"},
    {"ConnectionReset", "connection reset"},
    {"HostUnreachable", "host unreachable"},
    {"NetworkUnreachable", "network unreachable"},
    {"ConnectionAborted", "connection aborted"},
    {"NotConnected", "not connected"},
    {"AddrInUse", "address in use"},
    {"AddrNotAvailable", "address not available"},
    {"NetworkDown", "network down"},
    {"BrokenPipe", "broken pipe"},
    {"AlreadyExists", "entity already exists"},
    {"WouldBlock", "operation would block"},
    {"NotADirectory", "not a directory"},
    {"IsADirectory", "is a directory"},
    {"DirectoryNotEmpty", "directory not empty"},
    {"ReadOnlyFilesystem", "read-only filesystem or storage medium"},
    {"FilesystemLoop",
     "filesystem loop or indirection limit (e.g. symlink loop)"},
    {"StaleNetworkFileHandle", "stale network file handle"},
    {"InvalidInput", "invalid input parameter"},
    {"InvalidData", "invalid data"},
    {"TimedOut", "timed out"},
    {"WriteZero", "write zero"},
    {"StorageFull", "no storage space"},
    {"NotSeekable", "seek on unseekable file"},
    {"QuotaExceeded", "quota exceeded"},
    {"FileTooLarge", "file too large"},
    {"ResourceBusy", "resource busy"},
    {"ExecutableFileBusy", "executable file busy"},
    {"Deadlock", "deadlock"},
    {"CrossesDevices", "cross-device link or rename"},
    {"TooManyLinks", "too many links"},
    {"InvalidFilename", "invalid filename"},
    {"ArgumentListTooLong", "argument list too long"},
    {"Interrupted", "operation interrupted"},
    {"Unsupported", "unsupported"},
    {"UnexpectedEof", "unexpected end of file"},
    {"OutOfMemory", "out of memory"},
    {"InProgress", "in progress"},
    {"Other", "other error"},
    {"Uncategorized", "uncategorized error"},
};
// Ties the count to the last enumerator: 41 + 1 == 42. It does not check the rows themselves, so a
// new kind needs its row at the position of its number; a misplaced row would give every kind
// after it the wrong text.
static_assert(static_cast<u8>(ErrorKind::Uncategorized) + 1 ==
              ERROR_KIND_COUNT);

// The array constructor of Str stops at the first NUL.
Str as_str(ErrorKind kind) {
  // The index is not range-checked, so `kind` must be a declared enumerator. NotFound is 0 and
  // picks the first row, giving the 16 characters before the NUL rather than all 57 bytes.
  return Str(KIND_TEXTS[static_cast<u8>(kind)].description);
}

Str name(ErrorKind kind) { return Str(KIND_TEXTS[static_cast<u8>(kind)].name); }

// Makes the owned copy here and hands it to the String overload, so both text forms end in the
// same kind of heap record.
Error::Error(ErrorKind kind, Str message)
    : Error(kind, alloc::string::String::from(message)) {}

// The text is wrapped in StringError because the record holds an error object; the Display and
// Debug of StringError below then render it.
Error::Error(ErrorKind kind, alloc::string::String message)
    : Error(_new(kind, ErrorObject::from(StringError{
                           static_cast<alloc::string::String &&>(message)}))) {}

// Every custom error is built here. The result is not checked for null because running out of
// memory does not return.
Error Error::_new(ErrorKind kind, ErrorObject error) {
  // Raw storage of 24 bytes aligned to 8; free_custom must release it with this same layout.
  void *block = alloc::alloc::exchange_malloc(sizeof(Custom), alignof(Custom));
  Custom *custom =
      cxx::construct_at(static_cast<Custom *>(block),
                        Custom{static_cast<ErrorObject &&>(error), kind});
  // The alignment of the record leaves the low bits of its address free for the tag. From here the
  // word owns the block, and drop_custom recognises it by that tag.
  return Error(repr_bitpacked::Repr(ErrorData::from_custom(custom)));
}

// Undoes _new in reverse: the destructor releases the error object while the storage is still
// valid, then the block goes back. It runs once per record because a move zeroes the source word,
// which no longer carries the custom tag.
void Error::free_custom(Custom *custom) {
  custom->~Custom();
  alloc::alloc::dealloc(custom, alloc::alloc::Layout::of<Custom>());
}

Error Error::from_nul_error(velk::alloc::ffi::c_str::NulError error) {
  // The bytes go with `error`: the message is the same whatever they were.
  (void)error;
  return from_static_message(const_errors::CSTRING_INTERIOR_NUL);
}

Error Error::last_os_error() {
  return from_raw_os_error(sys::pal::posix::os::errno_value());
}

ErrorKind Error::kind() const {
  ErrorData d = data();
  switch (d.tag) {
  case ErrorData::Tag::SimpleMessage:
    return d.simple_message->kind;
  case ErrorData::Tag::Custom:
    return d.custom->kind;
  case ErrorData::Tag::Os:
    return sys::pal::posix::decode_error_kind(d.code);
  case ErrorData::Tag::Simple:
    return d.kind;
  }
  __builtin_unreachable();
}

// Goes through kind(), so a bare or custom error of kind Interrupted counts as well as EINTR. The
// whole-write loops rely on this to repeat a write without advancing their buffer.
bool Error::is_interrupted() const { return kind() == ErrorKind::Interrupted; }

Option<ErrorRef> Error::source() const {
  ErrorData d = data();
  if (d.tag != ErrorData::Tag::Custom)
    return None;
  // Asks the carried object for its source rather than returning the object itself, so this
  // wrapper adds no level to the chain. The record stays owned by *this.
  return d.custom->error.as_ref().source();
}

Option<ErrorRef> Error::cause() const {
  ErrorData d = data();
  if (d.tag != ErrorData::Tag::Custom)
    return None;
  return d.custom->error.as_ref().cause();
}

} // namespace velk::std::io::error

namespace velk::core::fmt {

using std::io::error::ErrorData;

// Written directly, so a width in the options of `f` has no effect here, unlike the StringError
// form below.
Result
Display<std::io::error::ErrorKind>::fmt(const std::io::error::ErrorKind &kind,
                                        Formatter &f) {
  return f.write_str(std::io::error::as_str(kind));
}

Result
Debug<std::io::error::ErrorKind>::fmt(const std::io::error::ErrorKind &kind,
                                      Formatter &f) {
  return f.write_str(std::io::error::name(kind));
}

Result
Display<std::io::error::StringError>::fmt(const std::io::error::StringError &e,
                                          Formatter &f) {
  return Display<Str>::fmt(e.text.as_str(), f);
}

Result
Debug<std::io::error::StringError>::fmt(const std::io::error::StringError &e,
                                        Formatter &f) {
  return Debug<Str>::fmt(e.text.as_str(), f);
}

// Whether the `len` bytes at the start of `buf` are ASCII, and so valid
// UTF-8 without a closer look: the C library's texts are ASCII in the C
// locale and in most translations into Latin scripts. Whole words are
// tested, up to the one holding the last byte: the bytes after the text in
// that word are the zeros the buffer was cleared with, and anything else
// there only sends the text the slow way.
static bool is_ascii(const std::sys::pal::posix::os::ErrorTextBuffer &buf,
                     usize len) {
  constexpr usize WORD = sizeof(u64);
  static_assert(sizeof buf.bytes % WORD == 0);
  u64 any = 0;
  for (usize i = 0; i < len; i += WORD) {
    u64 w;
    __builtin_memcpy(&w, buf.bytes + i, WORD);
    any |= w;
  }
  return (any & 0x8080'8080'8080'8080) == 0;
}

// "{text} (os error {code})" with fresh options, so the outer ones do not
// apply: the calls a nested rendering of that format makes (the text, the
// piece, a '-' of its own for a negative number, the digits and the closing
// piece), with the text taken from the C library's buffer as it is when it
// is valid UTF-8.
static Result display_os(std::io::error::RawOsError code, Formatter &f) {
  namespace os = std::sys::pal::posix::os;
  Write sink = f.sink();
  os::ErrorTextBuffer buf;
  Slice<const u8> bytes = os::error_bytes(code, buf);
  if (bytes.as_ptr() == buf.bytes && is_ascii(buf, bytes.len())) {
    VELK_TRY(sink.write_str(Str::from_utf8_unchecked(bytes)));
  } else {
    // Borrowed, with no allocation, when the text is valid.
    alloc::borrow::CowStr text = alloc::string::String::from_utf8_lossy(bytes);
    VELK_TRY(sink.write_str(text.as_str()));
  }
  // Constants, so that their lengths are not counted at run time.
  constexpr Str OPEN = " (os error ";
  constexpr Str CLOSE = ")";
  VELK_TRY(sink.write_str(OPEN));
  if (code < 0)
    VELK_TRY(sink.write_char(U'-'));
  u8 digits[core::fmt::num::imp::U32_DEC_DIGITS];
  u8 *end = digits + sizeof digits;
  u32 magnitude =
      code < 0 ? 0u - static_cast<u32>(code) : static_cast<u32>(code);
  u8 *first = core::fmt::num::imp::write_dec(magnitude, end);
  VELK_TRY(sink.write_str(Str::from_utf8_unchecked(
      Slice<const u8>(first, static_cast<usize>(end - first)))));
  return sink.write_str(CLOSE);
}

// Shows the message without the kind: Error(InvalidInput, "negative length") goes through its
// StringError and prints just "negative length".
Result Display<std::io::error::Error>::fmt(const std::io::error::Error &e,
                                           Formatter &f) {
  ErrorData d = e.data();
  switch (d.tag) {
  case ErrorData::Tag::SimpleMessage:
    return Display<Str>::fmt(d.simple_message->message, f);
  case ErrorData::Tag::Custom:
    return d.custom->error.as_ref().display(f);
  case ErrorData::Tag::Os:
    return display_os(d.code, f);
  case ErrorData::Tag::Simple:
    return f.write_str(std::io::error::as_str(d.kind));
  }
  __builtin_unreachable();
}

// The error object's own debug form; an object without one shows its
// display text, which is all that is known of it.
static Result debug_object(std::io::error::ErrorRef object, Formatter &f) {
  Option<rt::FormatFn> fn = object.debug_fn();
  if (fn.is_none())
    return object.display(f);
  // The function takes the object with its type erased, so both must come from the same ErrorRef.
  return (*fn)(object.object, f);
}

// The C library's text for `code` as a quoted string.
static Result debug_os_message(std::io::error::RawOsError code, Formatter &f) {
  namespace os = std::sys::pal::posix::os;
  os::ErrorTextBuffer buf;
  Slice<const u8> bytes = os::error_bytes(code, buf);
  alloc::borrow::CowStr text = alloc::string::String::from_utf8_lossy(bytes);
  return Debug<Str>::fmt(text.as_str(), f);
}

Result Debug<std::io::error::Error>::fmt(const std::io::error::Error &e,
                                         Formatter &f) {
  ErrorData d = e.data();
  switch (d.tag) {
  case ErrorData::Tag::SimpleMessage:
    return f.debug_struct_field2_finish("Error", "kind", d.simple_message->kind,
                                        "message", d.simple_message->message);
  case ErrorData::Tag::Custom: {
    std::io::error::ErrorRef object = d.custom->error.as_ref();
    auto error = [object](Formatter &g) { return debug_object(object, g); };
    return f.debug_struct_field2_finish("Custom", "kind", d.custom->kind,
                                        "error", DebugValue::from_fn(error));
  }
  case ErrorData::Tag::Os: {
    std::io::error::RawOsError code = d.code;
    auto message = [code](Formatter &g) { return debug_os_message(code, g); };
    return f.debug_struct_field3_finish(
        "Os", "code", code, "kind",
        std::sys::pal::posix::decode_error_kind(code), "message",
        DebugValue::from_fn(message));
  }
  case ErrorData::Tag::Simple:
    return f.debug_tuple_field1_finish("Kind", d.kind);
  }
  __builtin_unreachable();
}

} // namespace velk::core::fmt
