// The per-thread list of spawn hooks, and running it for a new thread.
#include "std/src/thread/spawnhook.h"

#include "alloc/src/boxed.h"
#include "std/src/sys/thread_local/native/eager.h"

namespace velk::std::thread::spawnhook {

// The calling thread's hooks: an empty list until first used, released when
// the thread exits (and only for threads that used it), in the platform
// layer's eager storage.
namespace hooks_tls {
static constinit thread_local sys::thread_local_::native::EagerStorage<
    SpawnHooks>
    SPAWN_HOOKS;
static sys::thread_local_::native::EagerStorage<SpawnHooks> &get() {
  return SPAWN_HOOKS;
}
} // namespace hooks_tls

SpawnHooks &SpawnHooks::operator=(SpawnHooks &&other) noexcept {
  if (this != &other) {
    SpawnHook *old = first;
    first = other.first;
    other.first = nullptr;
    release(old);
  }
  return *this;
}

SpawnHooks SpawnHooks::clone() const {
  SpawnHooks out;
  if (first != nullptr) {
    // Relaxed: the new reference is made from one this list holds.
    first->refs.fetch_add(1, atomic::Relaxed);
    out.first = first;
  }
  return out;
}

SpawnHooks SpawnHooks::push(Hook hook) && {
  SpawnHooks out;
  // The new node takes over this list's reference to the old front.
  out.first =
      Box<SpawnHook>::make(static_cast<Hook &&>(hook), first).into_raw();
  first = nullptr;
  return out;
}

void SpawnHooks::release(SpawnHook *node) {
  while (node != nullptr) {
    // As the last owner of a shared record: the release publishes this
    // list's use of the node, the acquire takes in everyone's.
    if (node->refs.fetch_sub(1, atomic::Release) != 1)
      return;
    atomic::acquire_released(node->refs);
    SpawnHook *next = node->next;
    Box<SpawnHook> freed = Box<SpawnHook>::from_raw(node);
    node = next;
  }
}

void ChildSpawnHooks::run() && {
  auto &slot = hooks_tls::get();
  // An empty list over a slot never used is what the slot holds already;
  // leaving it alone spares every child without hooks a thread-exit
  // destructor.
  if (hooks.front() != nullptr ||
      slot.current_state() != sys::thread_local_::native::eager::State::Initial)
    slot.with() = static_cast<SpawnHooks &&>(hooks);
  Vec<ChildHook> callables = static_cast<Vec<ChildHook> &&>(to_run);
  for (ChildHook &callable : callables)
    static_cast<ChildHook &&>(callable).call_once();
}

void add_spawn_hook_boxed(Hook hook) {
  SpawnHooks &slot = hooks_tls::get().with();
  slot = static_cast<SpawnHooks &&>(slot).push(static_cast<Hook &&>(hook));
}

ChildSpawnHooks run_spawn_hooks(const Thread &thread) {
  SpawnHooks *slot = hooks_tls::get().get();
  if (slot == nullptr)
    return ChildSpawnHooks{SpawnHooks(), Vec<ChildHook>()};
  // A snapshot: a hook may add hooks to this thread's list while it runs,
  // and those are not for this child.
  SpawnHooks snapshot = slot->clone();
  Vec<ChildHook> to_run;
  for (const SpawnHook *node = snapshot.front(); node != nullptr;
       node = node->next)
    to_run.push(node->hook(thread));
  return ChildSpawnHooks{static_cast<SpawnHooks &&>(snapshot),
                         static_cast<Vec<ChildHook> &&>(to_run)};
}

} // namespace velk::std::thread::spawnhook
