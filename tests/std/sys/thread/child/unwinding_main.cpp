// A native thread whose main function panics: the start routine may not let
// the panic reach the C library's frames, so the process ends.
#include "tests/support/child_note.h"

#include "core/src/panicking.h"
#include "std/src/sys/thread/posix/thread.h"

namespace native = velk::std::sys::thread::posix;

int main() {
  auto t = native::Thread::new_(0, velk::None, native::Main::make([] {
                                  velk_test::note("main running\n");
                                  velk::core::panicking::panic("escaping");
                                }));
  if (t.is_err())
    return 3;
  static_cast<decltype(t) &&>(t).take_value().join();
  velk_test::note("not reached\n");
  return 0;
}
