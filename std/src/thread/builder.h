// Starting threads: `spawn`, the `Builder` that names them and sizes their
// stacks, and the `JoinHandle` whose `join` gives the thread's value or the
// payload of its panic.
//
//   JoinHandle<int> h = std::thread::spawn([] { return 6 * 7; });
//   Result<int, BoxAny> r = static_cast<JoinHandle<int> &&>(h).join(); // 42
//
//   io::Result<JoinHandle<Unit>> t = Builder().name(String::from("worker"))
//       .stack_size(1 << 20).spawn([] { work(); });
//
// A child starts with its parent's spawn hooks (std/src/thread/spawnhook.h)
// and output capture, its handle (std::thread::current::current()) named as
// the builder said, and a panic in it ends at the thread's boundary: the
// panic report names the thread, and `join` returns the payload. A handle
// that is dropped without a join detaches the thread.
#pragma once

#include "alloc/src/boxed/any.h"
#include "alloc/src/boxed/fn_box.h"
#include "alloc/src/string.h"
#include "alloc/src/sync/arc.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/fmt/builders.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "std/src/io/error.h"
#include "std/src/panic/catch_unwind.h"
#include "std/src/sys/thread/posix/thread.h"
#include "std/src/thread/scoped/scope_data.h"
#include "std/src/thread/thread.h"

namespace velk::std::thread {

using velk::alloc::boxed::BoxAny;

namespace detail {

// Where a child leaves its result for `join`: its function's value, or the
// payload of its panic. Shared by the child and the join handle.
template <class T> struct Packet { mutable Option<Result<T, BoxAny>> result; };

// A native thread the engine started, and its handle.
struct Spawned {
  sys::thread::posix::Thread native;
  Thread thread;
};

// The main function the engine wraps: runs the child's function, stores
// its result, and says whether it panicked.
using PacketMain = velk::alloc::boxed::BoxFnOnce<bool()>;

// Starts a thread running `main` (the overview at the top of this file says
// what the child gets first). `scope`, when not null, is the scope the thread
// runs in. Fails, with everything it made dropped and the scope's count as it
// was, when the platform cannot start the thread. Panics with "thread name
// may not contain interior null bytes: ..." for a name with a NUL byte.
[[nodiscard]] VELK_EXPORT io::Result<Spawned>
spawn_unchecked_(Option<usize> stack_size, Option<String> name, bool no_hooks,
                 const velk::alloc::sync::Arc<scoped::ScopeData> *scope,
                 PacketMain main);

// Panics with "failed to spawn thread: " and the error.
[[noreturn]] VELK_EXPORT void spawn_failed(const io::Error &error);

template <class F>
using SpawnResult =
    cxx::conditional_t<cxx::is_void_v<cxx::invoke_result_t<cxx::decay_t<F>>>,
                       Unit, cxx::invoke_result_t<cxx::decay_t<F>>>;

template <class T> class JoinInner {
public:
  JoinInner(Spawned &&spawned, velk::alloc::sync::Arc<Packet<T>> &&result)
      : native(static_cast<sys::thread::posix::Thread &&>(spawned.native)),
        thread(static_cast<Thread &&>(spawned.thread)),
        packet(static_cast<velk::alloc::sync::Arc<Packet<T>> &&>(result)) {}

  Result<T, BoxAny> join() && {
    static_cast<sys::thread::posix::Thread &&>(native).join();
    // The thread has ended: nothing else touches the packet any more.
    return static_cast<Option<Result<T, BoxAny>> &&>(packet->result.take())
        .expect("threads should not terminate unexpectedly");
  }

  [[nodiscard]] const Thread &handle() const { return thread; }
  // True once the child has let go of its result, having stored it.
  [[nodiscard]] bool is_finished() const { return packet.strong_count() == 1; }
  [[nodiscard]] usize native_id() const { return native.id(); }

private:
  sys::thread::posix::Thread native;
  Thread thread;
  velk::alloc::sync::Arc<Packet<T>> packet;
};

// Starts `f` through the engine with a packet for its result.
template <class F>
io::Result<JoinInner<SpawnResult<F>>>
spawn_with_packet(Option<usize> stack_size, Option<String> name, bool no_hooks,
                  const velk::alloc::sync::Arc<scoped::ScopeData> *scope,
                  F &&f) {
  using T = SpawnResult<F>;
  velk::alloc::sync::Arc<Packet<T>> packet =
      velk::alloc::sync::Arc<Packet<T>>::make();
  PacketMain main = PacketMain::make(
      [f = static_cast<F &&>(f), their = packet.clone()]() mutable {
        Result<T, BoxAny> r =
            panic::catch_unwind(static_cast<cxx::decay_t<F> &&>(f));
        const bool panicked = r.is_err();
        their->result.emplace(static_cast<Result<T, BoxAny> &&>(r));
        return panicked;
      });
  io::Result<Spawned> spawned =
      spawn_unchecked_(stack_size, static_cast<Option<String> &&>(name),
                       no_hooks, scope, static_cast<PacketMain &&>(main));
  if (spawned.is_err())
    return Err(static_cast<io::Result<Spawned> &&>(spawned).take_error());
  return Ok(
      JoinInner<T>(static_cast<io::Result<Spawned> &&>(spawned).take_value(),
                   static_cast<velk::alloc::sync::Arc<Packet<T>> &&>(packet)));
}

} // namespace detail

// The owner of a started thread: join it for its result, or drop it to let
// the thread run on detached.
template <class T> class JoinHandle {
public:
  explicit JoinHandle(detail::JoinInner<T> &&joined)
      : inner(static_cast<detail::JoinInner<T> &&>(joined)) {}

  // Waits for the thread to end and returns its function's value, or the
  // payload of the panic that ended it. Its thread-local values are
  // destroyed by then. Panics with "failed to join thread: ..." when the
  // platform cannot join it.
  Result<T, BoxAny> join() && {
    return static_cast<detail::JoinInner<T> &&>(inner).join();
  }
  // The thread's handle.
  [[nodiscard]] const Thread &thread() const { return inner.handle(); }
  // Whether the thread's function has finished, so that join will not wait
  // long. It may still be destroying its thread-local values.
  [[nodiscard]] bool is_finished() const { return inner.is_finished(); }
  // The C library's id of the thread (its pthread_t).
  [[nodiscard]] usize as_pthread_t() const { return inner.native_id(); }

private:
  detail::JoinInner<T> inner;
};

// Settings for a thread to start: its name, its stack size and whether it
// runs the spawn hooks. Without a stack size, a thread gets DEFAULT_MIN_STACK
// bytes.
class Builder {
public:
  // The stack size of threads started without one, in bytes.
  static constexpr usize DEFAULT_MIN_STACK = 2 * 1024 * 1024;

  Builder() = default;

  // The thread's name, for its handle, its panic reports and the kernel
  // (which keeps its first 15 bytes). A name with a NUL byte makes spawn
  // panic with "thread name may not contain interior null bytes: ...".
  Builder &name(String thread_name) {
    given_name = Some(static_cast<String &&>(thread_name));
    return *this;
  }
  // The stack size in bytes; raised to the platform's minimum when smaller.
  Builder &stack_size(usize size) {
    stack = Some(size);
    return *this;
  }
  // The thread does not run its parent's spawn hooks, and its own children
  // start without hooks too, unless it adds some.
  Builder &no_hooks() {
    without_hooks = true;
    return *this;
  }

  // Starts a thread running `f`. Fails with "invalid stack size"
  // (InvalidInput) for a stack size the platform refuses, or with the OS
  // error of a start the platform refuses; neither the spawn hooks nor the
  // output capture of the calling thread change then. The builder's name
  // goes to the thread.
  template <class F>
  requires cxx::is_invocable_v<cxx::decay_t<F>>
  [[nodiscard]] io::Result<JoinHandle<detail::SpawnResult<F>>> spawn(F &&f) {
    using T = detail::SpawnResult<F>;
    io::Result<detail::JoinInner<T>> inner = detail::spawn_with_packet(
        stack, given_name.take(), without_hooks, nullptr, static_cast<F &&>(f));
    if (inner.is_err())
      return Err(
          static_cast<io::Result<detail::JoinInner<T>> &&>(inner).take_error());
    return Ok(JoinHandle<T>(
        static_cast<io::Result<detail::JoinInner<T>> &&>(inner).take_value()));
  }

  // The same in the scope `scope`, which joins the thread before it ends
  // (std/src/thread/scoped.h).
  template <class F>
  requires cxx::is_invocable_v<cxx::decay_t<F>>
  [[nodiscard]] io::Result<detail::JoinInner<detail::SpawnResult<F>>>
  spawn_in(const velk::alloc::sync::Arc<scoped::ScopeData> &scope, F &&f) {
    return detail::spawn_with_packet(stack, given_name.take(), without_hooks,
                                     &scope, static_cast<F &&>(f));
  }

  // The settings as they stand, for the debug form.
  [[nodiscard]] Option<Str> name_value() const {
    if (given_name.is_none())
      return None;
    return Some(given_name->as_str());
  }
  [[nodiscard]] Option<usize> stack_size_value() const { return stack; }
  [[nodiscard]] bool no_hooks_value() const { return without_hooks; }

private:
  Option<usize> stack;
  Option<String> given_name;
  bool without_hooks = false;
};

// Starts an unnamed thread running `f` with the default settings. Panics
// with "failed to spawn thread: " and the error when it cannot be started.
template <class F>
requires cxx::is_invocable_v<cxx::decay_t<F>> JoinHandle<detail::SpawnResult<F>>
spawn(F &&f) {
  using T = detail::SpawnResult<F>;
  io::Result<JoinHandle<T>> handle = Builder().spawn(static_cast<F &&>(f));
  if (VELK_UNLIKELY(handle.is_err()))
    detail::spawn_failed(handle.error_ref());
  return static_cast<io::Result<JoinHandle<T>> &&>(handle).take_value();
}

} // namespace velk::std::thread

namespace velk::core::fmt {
// 'Builder { name: Some("worker"), stack_size: None, no_hooks: false }'.
template <> struct Debug<std::thread::Builder> {
  VELK_EXPORT static Result fmt(const std::thread::Builder &builder,
                                Formatter &f);
};
// "JoinHandle { .. }".
template <class T> struct Debug<std::thread::JoinHandle<T>> {
  static Result fmt(const std::thread::JoinHandle<T> &, Formatter &f) {
    return f.debug_struct("JoinHandle").finish_non_exhaustive();
  }
};
} // namespace velk::core::fmt
