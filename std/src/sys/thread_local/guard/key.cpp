// The guard key and the work it triggers at thread exit.
#include "std/src/sys/thread_local/guard/key.h"

#include "core/src/sync/atomic.h"

#include <pthread.h>

#include "core/src/macros/attributes.h"
#include "std/src/sys/fatal/fatal.h"
#include "std/src/sys/thread_local/destructors/list.h"

namespace velk::std::sys::thread_local_::guard::key {

namespace detail {
constinit Atomic<usize> KEY{KEY_SENTVAL};
} // namespace detail

static_assert(sizeof(pthread_key_t) <= sizeof(usize));

static void run_guard(void *value) { run(value); }

static bool pthread_create_key(usize *key) {
  pthread_key_t k;
  if (pthread_key_create(&k, &run_guard) != 0)
    return false;
  *key = k;
  return true;
}

static void pthread_destroy_key(usize key) {
  (void)pthread_key_delete(static_cast<pthread_key_t>(key));
}

static constexpr detail::KeyOps PTHREAD_KEYS = {&pthread_create_key,
                                                &pthread_destroy_key};

static usize create_or_die(const detail::KeyOps &ops) {
  usize key = 0;
  if (!ops.create(&key))
    fatal::fatal_runtime_error("out of TLS keys");
  return key;
}

usize detail::create_key(Atomic<usize> &key, const KeyOps &ops) {
  usize own = create_or_die(ops);
  if (own == KEY_SENTVAL) {
    // Keep the zero key until the second one exists, so that the second
    // cannot be zero again by reuse.
    usize second = create_or_die(ops);
    ops.destroy(own);
    own = second;
    if (own == KEY_SENTVAL)
      fatal::fatal_runtime_error(
          "assertion failed: key as usize != KEY_SENTVAL");
  }
  usize published = KEY_SENTVAL;
  if (key.compare_exchange_strong(published, own, atomic::AcqRel,
                                  atomic::Acquire))
    return own;
  ops.destroy(own);
  return published;
}

// The value only has to be non-null: the C library calls a key's destructor
// at thread exit only for threads whose value for it is not null.
static constexpr usize ENABLED = 1;

void enable() {
  usize key = detail::KEY.load(atomic::Acquire);
  if (VELK_UNLIKELY(key == detail::KEY_SENTVAL))
    key = detail::create_key(detail::KEY, PTHREAD_KEYS);
  // The only failure is running out of memory for the thread's key values;
  // carrying on would silently skip this thread's exit work.
  if (pthread_setspecific(static_cast<pthread_key_t>(key),
                          reinterpret_cast<void *>(ENABLED)) != 0)
    fatal::fatal_runtime_error("thread-local destructors cannot be armed: out "
                               "of memory");
}

static constinit Atomic<ExitHook> EXIT_HOOK{nullptr};

void set_exit_hook(ExitHook hook) { EXIT_HOOK.store(hook, atomic::Release); }

void run(void *) {
  destructors::list::run();
  // Last, so that the destructors above may still ask for the handle.
  ExitHook hook = EXIT_HOOK.load(atomic::Acquire);
  if (hook != nullptr)
    hook();
}

} // namespace velk::std::sys::thread_local_::guard::key
