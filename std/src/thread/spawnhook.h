// Spawn hooks: callables that run in the parent for every thread it starts
// and hand the child something to run before the child's own function.
//
//   std::thread::add_spawn_hook([](const Thread &child) {
//     u64 id = child.id().as_u64();
//     return [id] { tag_logs_with(id); };     // runs in the child, first
//   });
//
// A thread's hooks form a shared list, newest first. A child starts with
// the list its parent had when it was started, so grandchildren run the
// same hooks; a hook added later on one thread reaches that thread's
// children only.
#pragma once

#include "alloc/src/boxed/fn_box.h"
#include "alloc/src/vec/vec.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"
#include "std/src/thread/thread.h"

namespace velk::std::thread::spawnhook {

// What a hook hands the child: run there once, before the child's function.
using ChildHook = velk::alloc::boxed::BoxFnOnce<void()>;
// A hook: called in the parent with the new thread's handle.
using Hook = velk::alloc::boxed::BoxFn<ChildHook(const Thread &)>;

// One hook in a list, and the older hooks after it. Shared by every list
// that reaches it; each reference is counted in `refs`.
struct SpawnHook {
  Hook hook;
  SpawnHook *next;
  Atomic<usize> refs;

  SpawnHook(Hook &&h, SpawnHook *older)
      : hook(static_cast<Hook &&>(h)), next(older), refs(1) {}
};

// A reference to a list of hooks, newest first; empty without hooks.
class SpawnHooks {
public:
  constexpr SpawnHooks() = default;
  SpawnHooks(SpawnHooks &&other) noexcept : first(other.first) {
    other.first = nullptr;
  }
  SpawnHooks &operator=(SpawnHooks &&other) noexcept;
  SpawnHooks(const SpawnHooks &) = delete;
  SpawnHooks &operator=(const SpawnHooks &) = delete;
  // Releases the list from the front: each node that no other list shares
  // is freed and the walk goes on with the next. However long the list, this
  // never recurses.
  ~SpawnHooks() { release(first); }

  // Another reference to the same list.
  [[nodiscard]] SpawnHooks clone() const;

  // This list with `hook` in front of it.
  [[nodiscard]] SpawnHooks push(Hook hook) &&;

  [[nodiscard]] const SpawnHook *front() const { return first; }

private:
  VELK_EXPORT static void release(SpawnHook *node);

  SpawnHook *first = nullptr;
};

// What a child receives from its parent's hooks: the list to make its own,
// and what the hooks returned, in the order they ran.
struct ChildSpawnHooks {
  SpawnHooks hooks;
  Vec<ChildHook> to_run;

  // In the child: installs `hooks` as the child's list (dropping what its
  // list held) and runs every callable of `to_run` once, in order. Panics
  // with "cannot access a Thread Local Storage value during or after
  // destruction: AccessError" when the calling thread's list was torn down
  // already.
  VELK_EXPORT void run() &&;
};

// Adds `hook` in front of the calling thread's list. Panics as
// ChildSpawnHooks::run does after the thread's list was torn down.
VELK_EXPORT void add_spawn_hook_boxed(Hook hook);

// In the parent: calls every hook of the calling thread's list, newest
// first, with the handle of the thread about to start, and collects what
// they return. After the calling thread's list was torn down there are no
// hooks. A hook that panics lets the panic through; nothing is started.
[[nodiscard]] VELK_EXPORT ChildSpawnHooks run_spawn_hooks(const Thread &thread);

} // namespace velk::std::thread::spawnhook

namespace velk::std::thread {

// Adds `hook`, callable any number of times with the handle of a new thread
// and returning what the new thread runs first (a callable taking nothing),
// to the calling thread's spawn hooks. Threads started from now on by this
// thread, and their children, run it.
template <class F>
requires cxx::is_invocable_v < const cxx::decay_t<F>
&, const Thread & > void add_spawn_hook(F &&hook) {
  using G = cxx::decay_t<
      cxx::invoke_result_t<const cxx::decay_t<F> &, const Thread &>>;
  static_assert(cxx::is_invocable_v<G &&>,
                "a spawn hook returns what the child runs: a callable "
                "taking nothing");
  spawnhook::add_spawn_hook_boxed(
      spawnhook::Hook::make([h = static_cast<F &&>(hook)](const Thread &child) {
        return spawnhook::ChildHook::make(h(child));
      }));
}

} // namespace velk::std::thread
