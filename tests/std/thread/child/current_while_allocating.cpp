// A program whose global allocator asks for the current thread's handle
// while that very handle is being allocated, which must be fatal.
#include <cstddef>

#include "tests/support/child_note.h"

#include "std/src/thread/current.h"

extern "C" void *__rdl_alloc(std::size_t size, std::size_t align);

namespace {
bool ask_for_handle = false;
} // namespace

extern "C" void *__velk_alloc(std::size_t size, std::size_t align) {
  if (ask_for_handle) {
    ask_for_handle = false;
    velk::std::thread::Thread t = velk::std::thread::current::current();
  }
  return __rdl_alloc(size, align);
}

int main() {
  velk_test::note("asking\n");
  ask_for_handle = true;
  velk::std::thread::Thread t = velk::std::thread::current::current();
  velk_test::note("not reached\n");
  return 0;
}
