// The per-thread panic state.
#include "std/src/sys/thread_local/local_panic_count.h"

#include "core/src/cxx/type_traits.h"

namespace velk::std::sys::thread_local_::local_panic_count {

// A member with a destructor would be destroyed at thread exit while `get` could still hand it
// out.
static_assert(cxx::is_trivially_destructible_v<LocalPanicCount>);

static constinit thread_local LocalPanicCount LOCAL_PANIC_COUNT = {0, false};

// The reference is to this thread's own copy and dangles once the thread has ended.
LocalPanicCount &get() { return LOCAL_PANIC_COUNT; }

} // namespace velk::std::sys::thread_local_::local_panic_count
