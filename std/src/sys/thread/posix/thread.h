// The native thread: a POSIX thread started with a main function, joined
// once or detached when its owner lets go, and the kernel name of the
// calling thread.
//
//   io::Result<Thread> t = Thread::new_(64 * 1024, None,
//       BoxFnOnce<void()>::make([] { work(); }));
//   if (t.is_ok()) cxx::move(t).take_value().join();   // waits for work()
//
// The requested stack size is raised to the C library's minimum; a size the
// C library refuses is rounded up to whole pages and offered once more.
#pragma once

#include "alloc/src/boxed/fn_box.h"
#include "core/src/ffi/c_str.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"
#include "core/src/sync/atomic.h"
#include "std/src/io/error.h"

namespace velk::std::sys::thread::posix {

// What a started thread runs, once.
using Main = velk::alloc::boxed::BoxFnOnce<void()>;

// The longest name the kernel keeps for a thread, in bytes, without the NUL.
inline constexpr usize MAX_NAME_LEN = 15;

class Thread {
public:
  // Starts a thread that runs `main` on a stack of at least `stack` bytes,
  // named `name` for the stack-overflow report.
  // Fails with "invalid stack size" (InvalidInput) when the C library
  // refuses the size even rounded up to whole pages, or with the OS error
  // the C library reports for the start; `main` is dropped then, in this
  // thread.
  [[nodiscard]] VELK_EXPORT static io::Result<Thread>
  new_(usize stack, Option<CStr> name, Main main);

  Thread(Thread &&other) noexcept : native(other.native), live(other.live) {
    other.live = false;
  }
  Thread &operator=(Thread &&) = delete;
  Thread(const Thread &) = delete;
  Thread &operator=(const Thread &) = delete;
  // Detaches the thread unless it was joined: it runs on, and its
  // resources go back to the system when it ends.
  ~Thread() {
    if (live)
      detach();
  }

  // Waits for the thread to end. Panics with "failed to join thread: " and
  // the OS error when the C library cannot join it.
  VELK_EXPORT void join() &&;

  // The C library's id of the thread (its pthread_t).
  [[nodiscard]] usize id() const { return native; }

private:
  explicit Thread(usize id) : native(id), live(true) {}
  VELK_EXPORT void detach();

  usize native;
  bool live;
};

// Names the calling thread in the kernel: `name` cut to its first
// MAX_NAME_LEN bytes (also inside a multi-byte character). A name the
// kernel refuses is left unset.
VELK_EXPORT void set_name(CStr name);

// The smallest stack the C library accepts for a thread with the default
// attributes: what __pthread_get_minstack says where the C library has it,
// else PTHREAD_STACK_MIN.
[[nodiscard]] usize min_stack_size();

namespace detail {

// The calls thread creation is built on, so that tests can make them fail
// as the C library does only under rare conditions. `attr` is a
// pthread_attr_t and `native` a pthread_t; results are 0 or an error
// number.
struct ThreadOps {
  int (*set_stack_size)(void *attr, usize size);
  int (*create)(usize *native, const void *attr, void *(*start)(void *),
                void *data);
};

// The operations in use; the C library's own unless a test swapped them.
extern constinit Atomic<const ThreadOps *> OPS;
extern const ThreadOps PTHREAD_OPS;

// Resolves __pthread_get_minstack on first use: the cached word is 1
// before the lookup, 0 when the C library lacks the function, else its
// address.
[[nodiscard]] usize minstack_fn();

} // namespace detail

} // namespace velk::std::sys::thread::posix
