// A thread touches a thread-local with a destructor; a destructor registered
// before that runs after the value's and uses it: the "try" form reports the
// error, the panicking form ends the process.
#include <cstdio>
#include <pthread.h>
#include <unistd.h>

#include "std/src/sys/thread_local/destructors/linux_like.h"
#include "std/src/sys/thread_local/native/eager.h"

namespace {

struct Value {
  int n = 1;
  ~Value() { n = 0; }
};

constinit thread_local velk::std::sys::thread_local_::native::EagerStorage<
    Value>
    SLOT;

void say(const char *s) {
  std::fputs(s, stdout);
  std::fflush(stdout);
}

void late_observer(void *) {
  if (SLOT.try_with().is_err())
    say("try_with: already destroyed\n");
  (void)SLOT.with();
  say("not reached\n");
}

void *thread_main(void *) {
  velk::std::sys::thread_local_::destructors::linux_like::register_(
      nullptr, &late_observer);
  if (SLOT.with().n == 1)
    say("alive\n");
  return nullptr;
}

} // namespace

int main() {
  pthread_t t;
  if (pthread_create(&t, nullptr, &thread_main, nullptr) != 0)
    return 2;
  pthread_join(t, nullptr);
  return 0;
}
