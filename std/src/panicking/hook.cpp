// The process-wide panic hook and its replacement.
#include "std/src/panicking/hook.h"

#include "core/src/panicking.h"
#include "std/src/sys/sync/rwlock/futex.h"
#include "std/src/thread/panicking.h"

namespace velk::std::panicking {

// The lock's poison state is never consulted: there is none on the raw
// lock, and a hook that panicked has already ended the process.
static constinit sys::sync::rwlock::futex::RwLock HOOK_LOCK;
// All null: the default hook.
static constinit PanicHook::Raw HOOK = {nullptr, nullptr, {nullptr, nullptr}};

static bool is_default(const PanicHook::Raw &raw) {
  return raw.plain == nullptr && raw.call == nullptr;
}

static void refuse_while_panicking() {
  if (thread::panicking())
    core::panicking::panic(
        "cannot modify the panic hook from a panicking thread");
}

// Swaps `next` in under the exclusive lock and returns what was there.
static PanicHook::Raw exchange(PanicHook::Raw next) {
  HOOK_LOCK.write();
  PanicHook::Raw previous = HOOK;
  HOOK = next;
  HOOK_LOCK.write_unlock();
  return previous;
}

void set_hook(PanicHook hook) {
  refuse_while_panicking();
  PanicHook::Raw previous =
      exchange(static_cast<PanicHook &&>(hook).into_raw());
  if (!is_default(previous)) {
    PanicHook dropped = PanicHook::from_raw(previous);
  }
}

PanicHook take_hook() {
  refuse_while_panicking();
  PanicHook::Raw previous = exchange({nullptr, nullptr, {nullptr, nullptr}});
  if (is_default(previous))
    return PanicHook::from_fn(&default_hook);
  return PanicHook::from_raw(previous);
}

namespace {
// Releases the shared lock however the hook ends.
struct ReadGuard {
  ReadGuard() { HOOK_LOCK.read(); }
  ReadGuard(const ReadGuard &) = delete;
  ReadGuard &operator=(const ReadGuard &) = delete;
  ~ReadGuard() { HOOK_LOCK.read_unlock(); }
};
} // namespace

void run_hook(const panic::PanicHookInfo &info) {
  ReadGuard guard;
  const PanicHook::Raw &raw = HOOK;
  if (raw.plain != nullptr)
    raw.plain(info);
  else if (raw.call != nullptr)
    raw.call(raw.state.data, info);
  else
    default_hook(info);
}

} // namespace velk::std::panicking
