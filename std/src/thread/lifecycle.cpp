// The type-independent part of starting a thread: its handle, its spawn
// hooks, its scope's count, and what the child does before and after its
// own function; and the waiting of a scope.
#include "alloc/src/boxed/fn_box.h"
#include "core/src/cxx/limits.h"
#include "core/src/fmt/builders.h"
#include "core/src/fmt/debug_forms.h"
#include "core/src/macros/panic.h"
#include "core/src/panicking.h"
#include "core/src/sync/atomic.h"
#include "std/src/io/stdio/capture.h"
#include "std/src/rt/fatal.h"
#include "std/src/sys/thread/posix/thread.h"
#include "std/src/thread/builder.h"
#include "std/src/thread/current.h"
#include "std/src/thread/functions.h"
#include "std/src/thread/scoped.h"
#include "std/src/thread/spawnhook.h"

namespace velk::std::thread {

using velk::alloc::sync::Arc;

namespace detail {

// The stack size of a thread started without one, chosen on first use.
// 0 until then.
constinit Atomic<usize> MIN{0};

static usize default_stack_size() {
  usize size = MIN.load(atomic::Relaxed);
  if (VELK_LIKELY(size != 0))
    return size;
  size = Builder::DEFAULT_MIN_STACK;
  MIN.store(size, atomic::Relaxed);
  return size;
}

namespace {
// Everything the child needs before and after its own function, moved into
// the native thread's main function.
struct ChildStart {
  Thread thread;
  spawnhook::ChildSpawnHooks hooks;
  Option<Arc<scoped::ScopeData>> scope;
  Option<io::stdio::LocalStream> output_capture;
  PacketMain main;

  void operator()() && {
    // The child's id and handle come from the parent: nothing on this
    // thread can have asked for either yet, since only the C library ran
    // here so far.
    if (current::set_current(thread.clone()).is_err())
      rt::fatal_runtime_error("something here is badly broken!");
    Option<CStr> cname = thread.cname();
    if (cname.is_some())
      sys::thread::posix::set_name(*cname);
    (void)io::stdio::set_output_capture(
        static_cast<Option<io::stdio::LocalStream> &&>(output_capture));
    static_cast<spawnhook::ChildSpawnHooks &&>(hooks).run();
    const bool panicked = static_cast<PacketMain &&>(main).call_once();
    // The child's function and its result's share are gone by now: what
    // the scope's thread may free after the count drops is no longer used.
    if (scope.is_some())
      (*scope)->decrement_num_running_threads(panicked);
  }
};
} // namespace

io::Result<Spawned> spawn_unchecked_(Option<usize> stack_size,
                                     Option<String> name, bool no_hooks,
                                     const Arc<scoped::ScopeData> *scope,
                                     PacketMain main) {
  const usize stack = stack_size.is_some() ? *stack_size : default_stack_size();
  Thread my_thread =
      Thread::new_(ThreadId::new_(), static_cast<Option<String> &&>(name));
  spawnhook::ChildSpawnHooks hooks =
      no_hooks ? spawnhook::ChildSpawnHooks{spawnhook::SpawnHooks(),
                                            Vec<spawnhook::ChildHook>()}
               : spawnhook::run_spawn_hooks(my_thread);
  // The parent's capture, shared with the child; the parent keeps its own.
  // In a process that never captured, neither call touches the slot.
  Option<io::stdio::LocalStream> output_capture =
      io::stdio::set_output_capture(None);
  Option<io::stdio::LocalStream> child_capture;
  if (output_capture.is_some())
    child_capture = Some((*output_capture).clone());
  (void)io::stdio::set_output_capture(
      static_cast<Option<io::stdio::LocalStream> &&>(output_capture));
  Option<Arc<scoped::ScopeData>> child_scope;
  if (scope != nullptr) {
    (*scope)->increment_num_running_threads();
    child_scope = Some(scope->clone());
  }
  io::Result<sys::thread::posix::Thread> native =
      sys::thread::posix::Thread::new_(
          stack, my_thread.cname(),
          sys::thread::posix::Main::make(ChildStart{
              my_thread.clone(),
              static_cast<spawnhook::ChildSpawnHooks &&>(hooks),
              static_cast<Option<Arc<scoped::ScopeData>> &&>(child_scope),
              static_cast<Option<io::stdio::LocalStream> &&>(child_capture),
              static_cast<PacketMain &&>(main)}));
  if (native.is_err()) {
    if (scope != nullptr)
      (*scope)->decrement_num_running_threads(false);
    return Err(static_cast<decltype(native) &&>(native).take_error());
  }
  return Ok(Spawned{static_cast<decltype(native) &&>(native).take_value(),
                    static_cast<Thread &&>(my_thread)});
}

void spawn_failed(const io::Error &error) {
  VELK_PANIC("failed to spawn thread: {}", error);
}

Arc<scoped::ScopeData> open_scope() {
  return Arc<scoped::ScopeData>::make(current::current());
}

void wait_for_scope(const scoped::ScopeData &scope) {
  // Acquire pairs with the release of each finishing thread's decrement:
  // what the threads wrote is visible once the count is 0.
  while (scope.num_running_threads.load(atomic::Acquire) != 0)
    park();
}

void scoped_thread_panicked(const core::panic::Location &location) {
  core::panicking::panic("a scoped thread panicked", location);
}

} // namespace detail

namespace scoped {

static constexpr usize SIGN_BIT = static_cast<usize>(1)
                                  << (cxx::numeric_limits<usize>::digits - 1);

void ScopeData::increment_num_running_threads() const {
  // Relaxed: the count only has to be exact, and a thread is started after
  // its increment, so the decrement it makes cannot overtake it.
  if (VELK_UNLIKELY(num_running_threads.fetch_add(1, atomic::Relaxed) &
                    SIGN_BIT)) {
    decrement_num_running_threads(false);
    overflow();
  }
}

void ScopeData::decrement_num_running_threads(bool panicked) const {
  if (panicked)
    a_thread_panicked.store(true, atomic::Relaxed);
  if (num_running_threads.fetch_sub(1, atomic::Release) == 1)
    main_thread.unpark();
}

void ScopeData::overflow() {
  core::panicking::panic("too many running threads in thread scope");
}

} // namespace scoped

} // namespace velk::std::thread

namespace velk::core::fmt {

Result Debug<std::thread::scoped::ScopeData>::fmt(
    const std::thread::scoped::ScopeData &scope, Formatter &f) {
  return f.debug_struct("Scope")
      .field("num_running_threads",
             scope.num_running_threads.load(atomic::Relaxed))
      .field("a_thread_panicked", scope.a_thread_panicked.load(atomic::Relaxed))
      .field("main_thread", scope.main_thread)
      .finish_non_exhaustive();
}

Result Debug<std::thread::Builder>::fmt(const std::thread::Builder &builder,
                                        Formatter &f) {
  return f.debug_struct("Builder")
      .field("name", builder.name_value())
      .field("stack_size", builder.stack_size_value())
      .field("no_hooks", builder.no_hooks_value())
      .finish();
}

} // namespace velk::core::fmt
