// Thread-exit destructors in a process whose C library offers no
// __cxa_thread_atexit_impl. Each thread registers A, B (which registers
// "late" while it runs) and C; they must run from the library's own list,
// which the guard key's destructor empties.
//
// The program defines the C library's function itself, as an absolute
// symbol at address 0. The executable comes first in the dynamic linker's
// lookup order, so the library's weak reference binds to this definition
// and reads a null address, exactly as on a C library without the function.
//
// A key the program creates before the library's guard key exists tells the
// two paths apart: key destructors run in the order of their keys, after the
// C library's own thread-exit destructors. Through the list, this key's
// destructor therefore runs before A, B and C; through the C library it
// would run after them.
#include <pthread.h>

#include <cstdio>

#include "std/src/sys/thread_local/destructors/linux_like.h"

asm(".globl __cxa_thread_atexit_impl\n"
    ".set __cxa_thread_atexit_impl, 0\n");

namespace {

namespace linux_like = velk::std::sys::thread_local_::destructors::linux_like;

void print(void *text) {
  std::printf("%s\n", static_cast<const char *>(text));
  std::fflush(stdout);
}

char LATE[] = "late";

void print_and_register(void *text) {
  print(text);
  linux_like::register_(LATE, &print);
}

char A[] = "A";
char B[] = "B";
char C[] = "C";
char EARLY_KEY[] = "early key";

pthread_key_t early_key;

void *thread_body(void *) {
  pthread_setspecific(early_key, EARLY_KEY);
  linux_like::register_(A, &print);
  linux_like::register_(B, &print_and_register);
  linux_like::register_(C, &print);
  print(const_cast<char *>("thread body done"));
  return nullptr;
}

bool run_thread() {
  pthread_t thread;
  if (pthread_create(&thread, nullptr, &thread_body, nullptr) != 0)
    return false;
  return pthread_join(thread, nullptr) == 0;
}

} // namespace

int main() {
  if (pthread_key_create(&early_key, &print) != 0)
    return 2;
  // Twice: the second thread reuses the guard key the first one created.
  for (int i = 0; i < 2; ++i) {
    if (!run_thread())
      return 3;
    print(const_cast<char *>("joined"));
  }
  return 0;
}
