// Poisons a mutex and a reader-writer lock for real, each by a thread that
// panics while holding its guard, then unwraps the result of the entry named
// by the first argument ("mutex", "try_lock", "read", "write" or "wait"),
// which must panic with the poison error. Started through the runtime, so
// that panic ends the program with exit code 101.
#include <cstring>

#include "core/src/panicking.h"
#include "core/src/time.h"
#include "std/src/rt/lang_start.h"
#include "std/src/rt/sigpipe.h"
#include "std/src/sync/poison/condvar.h"
#include "std/src/sync/poison/mutex.h"
#include "std/src/sync/poison/rwlock.h"
#include "tests/support/catch_panic.h"
#include "tests/support/child_note.h"

static constinit velk::std::sync::Mutex<int> MUTEX{1};
static constinit velk::std::sync::RwLock<int> RWLOCK{2};
static constinit velk::std::sync::Condvar CONDVAR;

using velk_test::note;

static velk::i32 unwrap_poisoned(const void *context) {
  const char *entry = static_cast<const char *>(context);
  // Used cleanly first: nothing is poisoned yet.
  {
    auto g = MUTEX.lock().unwrap();
    auto r = RWLOCK.read().unwrap();
  }
  const bool mutex_poisoned = velk_test::panics_on_a_thread([] {
    auto g = MUTEX.lock().unwrap();
    velk::core::panicking::panic("poisoning the mutex");
  });
  const bool rwlock_poisoned = velk_test::panics_on_a_thread([] {
    auto g = RWLOCK.write().unwrap();
    velk::core::panicking::panic("poisoning the lock");
  });
  if (!mutex_poisoned || !rwlock_poisoned || !MUTEX.is_poisoned() ||
      !RWLOCK.is_poisoned())
    return 5;
  note("poisoned\n");
  if (std::strcmp(entry, "mutex") == 0) {
    auto g = MUTEX.lock().unwrap();
  } else if (std::strcmp(entry, "try_lock") == 0) {
    auto g = MUTEX.try_lock().unwrap();
  } else if (std::strcmp(entry, "read") == 0) {
    auto g = RWLOCK.read().unwrap();
  } else if (std::strcmp(entry, "write") == 0) {
    auto g = RWLOCK.write().unwrap();
  } else if (std::strcmp(entry, "wait") == 0) {
    auto g = MUTEX.lock().take_error().into_inner();
    auto r = CONDVAR
                 .wait_timeout(static_cast<decltype(g) &&>(g),
                               velk::core::time::Duration::from_millis(1))
                 .unwrap();
  } else {
    return 3;
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  const velk::std::rt::MainFn program{unwrap_poisoned, argv[1]};
  return static_cast<int>(velk::std::rt::lang_start_internal(
      program, argc, argv, velk::std::rt::sigpipe::DEFAULT));
}
