// Fills a reader-writer lock to its reader limit and asks for one more read
// lock, which must panic. The first argument picks the lock: "raw" for the
// futex lock, "poison" for the poisoning wrapper.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <unistd.h>

#include "std/src/sync/poison/rwlock.h"
#include "std/src/sys/sync/rwlock/futex.h"
#include "tests/support/child_note.h"

using RawRwLock = velk::std::sys::sync::rwlock::futex::RwLock;

static constinit RawRwLock RAW;
static constinit velk::std::sync::RwLock<int> WRAPPED{0};

// Taking 2^30 read locks one by one would take far too long; the state word
// is the first member of both locks, so it is set directly instead.
static std::atomic<uint32_t> &state_word(void *lock) {
  return *static_cast<std::atomic<uint32_t> *>(lock);
}

using velk_test::note;

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  constexpr uint32_t ONE_BELOW_LIMIT = RawRwLock::MAX_READERS - 1;
  if (std::strcmp(argv[1], "raw") == 0) {
    state_word(&RAW).store(ONE_BELOW_LIMIT);
    RAW.read(); // the last reader that fits
    note("at limit\n");
    RAW.read();
  } else if (std::strcmp(argv[1], "poison") == 0) {
    state_word(&WRAPPED).store(ONE_BELOW_LIMIT);
    auto last = WRAPPED.read().unwrap();
    note("at limit\n");
    auto one_more = WRAPPED.read();
  } else {
    return 3;
  }
  return 0;
}
