// Poisons a lock as a panicking guard would, then unwraps the result of the
// entry named by the first argument ("mutex", "try_lock", "read", "write"
// or "wait"), which must panic with the poison error.
#include <cstring>
#include <unistd.h>

#include "core/src/time.h"
#include "std/src/sync/poison/condvar.h"
#include "std/src/sync/poison/mutex.h"
#include "std/src/sync/poison/rwlock.h"
#include "tests/support/child_note.h"

namespace velk::std::sync::poison::detail {

struct PoisonTestPeer {
  template <class L> static void poison(L &lock) {
    lock.poison.done_at(Flag::guard_at(false), true);
  }
};

} // namespace velk::std::sync::poison::detail

using velk::std::sync::poison::detail::PoisonTestPeer;

static constinit velk::std::sync::Mutex<int> MUTEX{1};
static constinit velk::std::sync::RwLock<int> RWLOCK{2};
static constinit velk::std::sync::Condvar CONDVAR;

using velk_test::note;

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  const char *entry = argv[1];
  // Used cleanly first: nothing is poisoned yet.
  {
    auto g = MUTEX.lock().unwrap();
    auto r = RWLOCK.read().unwrap();
  }
  PoisonTestPeer::poison(MUTEX);
  PoisonTestPeer::poison(RWLOCK);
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
