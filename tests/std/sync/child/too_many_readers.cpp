// Fills a reader-writer lock to its reader limit and asks for one more read
// lock, which must panic. The first argument picks the lock: "raw" for the
// futex lock, "poison" for the poisoning wrapper. Started through the
// runtime, so that the panic ends the program with exit code 101.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "core/src/sync/atomic.h"
#include "std/src/rt/lang_start.h"
#include "std/src/rt/sigpipe.h"
#include "std/src/sync/poison/rwlock.h"
#include "std/src/sys/sync/rwlock/futex.h"
#include "tests/support/child_note.h"

using RawRwLock = velk::std::sys::sync::rwlock::futex::RwLock;

static constinit RawRwLock RAW;
static constinit velk::std::sync::RwLock<int> WRAPPED{0};

// Taking 2^30 read locks one by one would take far too long; the state word
// is the first member of both locks, so it is set directly instead.
static velk::Atomic<uint32_t> &state_word(void *lock) {
  return *static_cast<velk::Atomic<uint32_t> *>(lock);
}

using velk_test::note;

static velk::i32 read_beyond_the_limit(const void *context) {
  const char *lock = static_cast<const char *>(context);
  constexpr uint32_t ONE_BELOW_LIMIT = RawRwLock::MAX_READERS - 1;
  if (std::strcmp(lock, "raw") == 0) {
    state_word(&RAW).store(ONE_BELOW_LIMIT, velk::atomic::SeqCst);
    RAW.read(); // the last reader that fits
    note("at limit\n");
    RAW.read();
  } else if (std::strcmp(lock, "poison") == 0) {
    state_word(&WRAPPED).store(ONE_BELOW_LIMIT, velk::atomic::SeqCst);
    auto last = WRAPPED.read().unwrap();
    note("at limit\n");
    auto one_more = WRAPPED.read();
  } else {
    return 3;
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  const velk::std::rt::MainFn program{read_beyond_the_limit, argv[1]};
  return static_cast<int>(velk::std::rt::lang_start_internal(
      program, argc, argv, velk::std::rt::sigpipe::DEFAULT));
}
