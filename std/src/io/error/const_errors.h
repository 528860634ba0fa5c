// The constant errors the library reports: static (message, kind) records
// in read-only data, turned into errors without allocating.
//
//   return Err(io::Error::from_static_message(const_errors::READ_EXACT_EOF));
#pragma once

#include "std/src/io/error.h"

namespace velk::std::io::error::const_errors {

// Recursive directory creation could not create every level.
inline constexpr SimpleMessage FAILED_TO_CREATE_WHOLE_TREE = {
    "failed to create whole tree", ErrorKind::Uncategorized};
// Bytes read into a string were not UTF-8.
inline constexpr SimpleMessage INVALID_UTF8 = {
    "stream did not contain valid UTF-8", ErrorKind::InvalidData};
// An exact read met the end of its input.
inline constexpr SimpleMessage READ_EXACT_EOF = {"failed to fill whole buffer",
                                                 ErrorKind::UnexpectedEof};
// A whole write met a write that accepted nothing.
inline constexpr SimpleMessage WRITE_ALL_EOF = {"failed to write whole buffer",
                                                ErrorKind::WriteZero};
// A buffer for reading a control-group file could not be allocated.
inline constexpr SimpleMessage READ_BUFFER_ALLOC_FAILED = {
    "failed to allocate read buffer", ErrorKind::OutOfMemory};
// A buffered writer's flush met a write that accepted nothing.
inline constexpr SimpleMessage BUFFERED_WRITE_ZERO = {
    "failed to write the buffered data", ErrorKind::WriteZero};
// A descriptor given as a local socket is something else.
inline constexpr SimpleMessage NOT_UNIX_SOCKET = {
    "file descriptor did not correspond to a Unix socket",
    ErrorKind::InvalidInput};
// A local-socket path holds a NUL byte.
inline constexpr SimpleMessage UNIX_PATH_INTERIOR_NUL = {
    "paths must not contain interior null bytes", ErrorKind::InvalidInput};
// A local-socket path does not fit the address record.
inline constexpr SimpleMessage UNIX_PATH_TOO_LONG = {
    "path must be shorter than SUN_LEN", ErrorKind::InvalidInput};
// The file system reports no creation time.
inline constexpr SimpleMessage CREATION_TIME_UNAVAILABLE_FOR_FILESYSTEM = {
    "creation time is not available for the filesystem",
    ErrorKind::Unsupported};
// The platform reports no creation time.
inline constexpr SimpleMessage CREATION_TIME_UNAVAILABLE_ON_PLATFORM = {
    "creation time is not available on this platform currently",
    ErrorKind::Unsupported};
// A file copy from something other than a regular file.
inline constexpr SimpleMessage COPY_SOURCE_NOT_FILE = {
    "the source path is neither a regular file nor a symlink to a regular "
    "file",
    ErrorKind::InvalidInput};
// Name resolution or accept got an argument it cannot use.
inline constexpr SimpleMessage INVALID_ARGUMENT = {"invalid argument",
                                                   ErrorKind::InvalidInput};
// A socket time-out of zero, which the kernel would read as "none".
inline constexpr SimpleMessage ZERO_TIMEOUT = {
    "cannot set a 0 duration timeout", ErrorKind::InvalidInput};
// A connect with time-out saw the hang-up but no pending error.
inline constexpr SimpleMessage NO_ERROR_AFTER_POLLHUP = {
    "no error set after POLLHUP", ErrorKind::Uncategorized};
// A connect with time-out ran out of time.
inline constexpr SimpleMessage CONNECT_TIMED_OUT = {"connection timed out",
                                                    ErrorKind::TimedOut};
// The current executable's path cannot be read.
inline constexpr SimpleMessage NO_PROC_SELF_EXE = {
    "no /proc/self/exe available. Is /proc mounted?", ErrorKind::Uncategorized};
// A time value outside what the platform time type holds.
inline constexpr SimpleMessage INVALID_TIMESTAMP = {"invalid timestamp",
                                                    ErrorKind::InvalidData};
// A path handed to the C library holds a NUL byte.
inline constexpr SimpleMessage PATH_INTERIOR_NUL = {
    "file name contained an unexpected NUL byte", ErrorKind::InvalidInput};
// The number of processors cannot be found out.
inline constexpr SimpleMessage UNKNOWN_THREAD_COUNT = {
    "the number of hardware threads is not known for the target platform",
    ErrorKind::NotFound};
// A thread's stack size cannot be used.
inline constexpr SimpleMessage INVALID_STACK_SIZE = {"invalid stack size",
                                                     ErrorKind::InvalidInput};
// A child process has no process descriptor.
inline constexpr SimpleMessage NO_PIDFD = {"no pidfd was created.",
                                           ErrorKind::Uncategorized};
// A program name, argument or environment entry holds a NUL byte.
inline constexpr SimpleMessage SPAWN_INTERIOR_NUL = {
    "nul byte found in provided data", ErrorKind::InvalidInput};
// A socket address's port is not a number in range.
inline constexpr SimpleMessage INVALID_PORT = {"invalid port value",
                                               ErrorKind::InvalidInput};
// A socket address text cannot be parsed.
inline constexpr SimpleMessage INVALID_SOCKET_ADDRESS = {
    "invalid socket address", ErrorKind::InvalidInput};
// A C-string conversion found a NUL byte inside the data.
inline constexpr SimpleMessage CSTRING_INTERIOR_NUL = {
    "data provided contains a nul byte", ErrorKind::InvalidInput};

} // namespace velk::std::io::error::const_errors
