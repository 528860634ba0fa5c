// The main thread registers three thread-exit destructors and returns from
// main: they run during the process exit, the last registered first, and one
// registered by a running destructor runs as well.
#include <cstdio>

#include "std/src/sys/thread_local/destructors/linux_like.h"

namespace {

namespace linux_like = velk::std::sys::thread_local_::destructors::linux_like;

void print(void *name) {
  std::printf("%s\n", static_cast<const char *>(name));
  std::fflush(stdout);
}

char LATE[] = "late";

void print_and_register(void *name) {
  print(name);
  linux_like::register_(LATE, &print);
}

char A[] = "A";
char B[] = "B";
char C[] = "C";

} // namespace

int main() {
  linux_like::register_(A, &print);
  linux_like::register_(B, &print_and_register);
  linux_like::register_(C, &print);
  std::printf("main returns\n");
  std::fflush(stdout);
  return 0;
}
