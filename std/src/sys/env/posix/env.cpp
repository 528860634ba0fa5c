// getenv reports no error and is called directly; setenv and unsetenv go
// through their wrappers.
#include "std/src/sys/env/posix/env.h"

#include <stdlib.h>
#include <string.h>

#include "std/src/sys/sync/rwlock/futex.h"
#include "std/src/sys/syscall/posix/env.h"

namespace velk::std::sys::env::posix {

namespace sc = sys::syscall::posix;

// Guards no data of its own: the C library's environment.
static constinit sync::rwlock::futex::RwLock ENVIRONMENT_LOCK;

namespace {
// The guards release in their destructors, which run after the return value is built, so a copy is
// complete before a writer can get in.
struct ReadGuard {
  ReadGuard() { ENVIRONMENT_LOCK.read(); }
  ~ReadGuard() { ENVIRONMENT_LOCK.read_unlock(); }
};
struct WriteGuard {
  WriteGuard() { ENVIRONMENT_LOCK.write(); }
  ~WriteGuard() { ENVIRONMENT_LOCK.write_unlock(); }
};
} // namespace

Option<alloc::vec::Vec<u8>> getenv_bytes(const char *name) {
  ReadGuard guard;
  const char *value = ::getenv(name);
  if (value == nullptr)
    return None;
  // A variable set to the empty string gives Some of an empty vector, not None.
  usize len = ::strlen(value);
  alloc::vec::Vec<u8> copy;
  copy.reserve(len);
  for (usize i = 0; i < len; ++i)
    copy.push(static_cast<u8>(value[i]));
  return Some(static_cast<alloc::vec::Vec<u8> &&>(copy));
}

Option<usize> getenv_into(const char *name, Slice<u8> buf) {
  ReadGuard guard;
  const char *value = ::getenv(name);
  if (value == nullptr)
    return None;
  usize len = ::strlen(value);
  // An 11-byte value with an 8-byte buffer copies 8 bytes and returns 11, so a result above
  // buf.len() tells the caller of truncation. No NUL is added.
  usize n = len < buf.len() ? len : buf.len();
  if (n != 0)
    ::memcpy(buf.as_ptr(), value, n);
  return Some(len);
}

io::Result<Unit> setenv(const char *name, const char *value) {
  // Exclusive because the C library may move the environment array or free a string that a reader
  // is still copying.
  WriteGuard guard;
  return sc::setenv(name, value);
}

io::Result<Unit> unsetenv(const char *name) {
  WriteGuard guard;
  return sc::unsetenv(name);
}

} // namespace velk::std::sys::env::posix
