// Starting, joining and detaching POSIX threads, and kernel thread names.
#include "std/src/sys/thread/posix/thread.h"

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <string.h>
#include <unistd.h>

#include "alloc/src/boxed.h"
#include "alloc/src/ffi/c_str.h"
#include "alloc/src/vec/vec.h"
#include "core/src/cxx/bit.h"
#include "core/src/cxx/limits.h"
#include "core/src/macros/assert.h"
#include "core/src/macros/panic.h"
#include "core/src/panicking.h"
#include "std/src/sys/pal/posix/stack_overflow.h"
#include "std/src/sys/panic_unwind/catch_frame.h"

namespace velk::std::sys::thread::posix {

static_assert(sizeof(pthread_t) == sizeof(usize));

namespace stack_overflow = pal::posix::stack_overflow;

static constexpr io::error::SimpleMessage INVALID_STACK_SIZE = {
    "invalid stack size", io::ErrorKind::InvalidInput};

namespace {
// What the new thread receives: its main function and its name, which the
// stack-overflow record keeps for the thread's whole life.
struct ThreadData {
  Main main;
  Option<CString> name;
};
} // namespace

// ---- The minimum stack size ----

namespace {
using MinstackFn = usize (*)(const pthread_attr_t *);
} // namespace

static constexpr usize NOT_LOOKED_UP = 1;
static constinit Atomic<usize> MINSTACK{NOT_LOOKED_UP};

// Racing first lookups store the same address; release and acquire publish
// the function along with the word.
usize detail::minstack_fn() {
  usize fn = MINSTACK.load(atomic::Acquire);
  if (VELK_LIKELY(fn != NOT_LOOKED_UP))
    return fn;
  fn = cxx::bit_cast<usize>(dlsym(RTLD_DEFAULT, "__pthread_get_minstack"));
  MINSTACK.store(fn, atomic::Release);
  return fn;
}

static usize min_stack_size_for(const pthread_attr_t *attr) {
  const usize fn = detail::minstack_fn();
  if (fn == 0)
    return PTHREAD_STACK_MIN;
  return cxx::bit_cast<MinstackFn>(fn)(attr);
}

usize min_stack_size() {
  pthread_attr_t attr;
  VELK_ASSERT_EQ(pthread_attr_init(&attr), 0);
  const usize min = min_stack_size_for(&attr);
  VELK_ASSERT_EQ(pthread_attr_destroy(&attr), 0);
  return min;
}

// ---- The platform operations ----

static int pthread_set_stack_size(void *attr, usize size) {
  return pthread_attr_setstacksize(static_cast<pthread_attr_t *>(attr), size);
}

static int pthread_create_thread(usize *native, const void *attr,
                                 void *(*start)(void *), void *data) {
  pthread_t id;
  const int r = pthread_create(&id, static_cast<const pthread_attr_t *>(attr),
                               start, data);
  if (r == 0)
    *native = static_cast<usize>(id);
  return r;
}

const detail::ThreadOps detail::PTHREAD_OPS = {&pthread_set_stack_size,
                                               &pthread_create_thread};
constinit Atomic<const detail::ThreadOps *> detail::OPS{&detail::PTHREAD_OPS};

// ---- Starting ----

// Runs on the new thread. The main function is the library's spawn
// procedure or a caller that catches its own panics; one that unwinds all
// the same cannot be allowed past this frame, where the C library's
// frames are.
static void call_main(void *data) {
  static_cast<Main &&>(static_cast<ThreadData *>(data)->main).call_once();
}
// The caught panic is left as it is (its payload leaked, its count kept):
// dropping the payload could panic once more, and the process ends here.
static void main_unwound(void *, void *) {
  core::panicking::panic_cannot_unwind();
}
static void run_main(ThreadData &data) {
  (void)__velk_try(&call_main, &data, &main_unwound);
}

static void *thread_start(void *arg) {
  Box<ThreadData> data =
      Box<ThreadData>::from_raw(static_cast<ThreadData *>(arg));
  const u8 *name = data->name.is_some()
                       ? cxx::bit_cast<const u8 *>((*data->name).as_ptr())
                       : nullptr;
  stack_overflow::Handler handler = stack_overflow::make_handler(false, name);
  run_main(*data);
  stack_overflow::drop_handler(handler);
  return nullptr;
}

static Option<CString> copy_name(Option<CStr> name) {
  if (name.is_none())
    return None;
  return Some(CString::from(*name));
}

// `size` rounded up to a multiple of `page`, or None past the largest
// size: such a stack could never be allocated anyway.
static Option<usize> round_up_to_page(usize size, usize page) {
  const usize rem = size % page;
  if (rem == 0)
    return Some(size);
  if (size > cxx::numeric_limits<usize>::max() - (page - rem))
    return None;
  return Some(size + (page - rem));
}

// Sets the stack size; the C library may refuse sizes that are not whole
// pages, so a refused size is rounded up and offered once more.
static bool set_stack_size(const detail::ThreadOps &ops, pthread_attr_t *attr,
                           usize size) {
  const int first = ops.set_stack_size(attr, size);
  if (first == 0)
    return true;
  VELK_ASSERT_EQ(first, EINVAL);
  const usize page = static_cast<usize>(sysconf(_SC_PAGESIZE));
  Option<usize> rounded = round_up_to_page(size, page);
  if (rounded.is_none())
    return false;
  return ops.set_stack_size(attr, *rounded) == 0;
}

io::Result<Thread> Thread::new_(usize stack, Option<CStr> name, Main main) {
  const detail::ThreadOps &ops = *detail::OPS.load(atomic::Acquire);
  Box<ThreadData> data = Box<ThreadData>::make(
      ThreadData{static_cast<Main &&>(main), copy_name(name)});
  pthread_attr_t attr;
  VELK_ASSERT_EQ(pthread_attr_init(&attr), 0);
  const usize min = min_stack_size_for(&attr);
  if (!set_stack_size(ops, &attr, stack > min ? stack : min)) {
    VELK_ASSERT_EQ(pthread_attr_destroy(&attr), 0);
    return Err(io::Error::from_static_message(INVALID_STACK_SIZE));
  }
  usize native = 0;
  ThreadData *raw = data.into_raw();
  const int r = ops.create(&native, &attr, &thread_start, raw);
  VELK_ASSERT_EQ(pthread_attr_destroy(&attr), 0);
  if (r != 0) {
    // The thread never started: the data is still this thread's to drop.
    data = Box<ThreadData>::from_raw(raw);
    return Err(io::Error::from_raw_os_error(r));
  }
  return Ok(Thread(native));
}

void Thread::join() && {
  live = false;
  const int r = pthread_join(static_cast<pthread_t>(native), nullptr);
  if (VELK_UNLIKELY(r != 0))
    VELK_PANIC("failed to join thread: {}", io::Error::from_raw_os_error(r));
}

void Thread::detach() {
  live = false;
  (void)pthread_detach(static_cast<pthread_t>(native));
}

void set_name(CStr name) {
  char buf[MAX_NAME_LEN + 1] = {};
  usize len = name.count_bytes();
  memcpy(buf, name.as_ptr(), len < MAX_NAME_LEN ? len : MAX_NAME_LEN);
  (void)pthread_setname_np(pthread_self(), buf);
}

} // namespace velk::std::sys::thread::posix
