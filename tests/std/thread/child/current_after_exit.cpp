// A thread asks for its handle from a key destructor that runs after the
// library has torn down the thread's local data: with argv[1] "current" it
// uses current(), which must panic; with "unnamed" current_or_unnamed(),
// which must hand out a fresh unnamed handle and install it nowhere; with
// "park" it parks, which needs the handle and must end the process.
#include <cstdio>
#include <cstring>
#include <pthread.h>

#include "tests/support/child_note.h"

#include "std/src/thread/current.h"
#include "std/src/thread/functions.h"
#include "std/src/thread/thread.h"

namespace current = velk::std::thread::current;

namespace {

bool use_current = false;
bool use_park = false;
pthread_key_t late_key;
velk::u64 id_while_alive = 0;

void late(void *) {
  if (use_park) {
    velk::std::thread::park();
    velk_test::note("not reached\n");
    return;
  }
  if (use_current) {
    velk::std::thread::Thread t = current::current();
    velk_test::note("not reached\n");
    return;
  }
  velk::std::thread::Thread a = current::current_or_unnamed();
  velk::std::thread::Thread b = current::current_or_unnamed();
  char line[96];
  std::snprintf(line, sizeof line, "same id: %s\nname: %s\nowners: %zu %zu\n",
                a.id().as_u64() == id_while_alive ? "yes" : "no",
                a.name().is_none() ? "none" : "some", a.strong_count(),
                b.strong_count());
  velk_test::note(line);
}

void *thread_main(void *) {
  id_while_alive = current::current().id().as_u64();
  static int armed = 1;
  if (pthread_setspecific(late_key, &armed) != 0)
    return nullptr;
  velk_test::note("thread started\n");
  return nullptr;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  use_current = std::strcmp(argv[1], "current") == 0;
  use_park = std::strcmp(argv[1], "park") == 0;
  // The C library runs key destructors in key order. The library cannot
  // keep key 0 (it marks "no key yet"), so a key of its own takes 0 first;
  // then the library's thread-exit key comes before ours.
  pthread_key_t placeholder;
  if (pthread_key_create(&placeholder, nullptr) != 0)
    return 3;
  (void)current::current();
  if (pthread_key_create(&late_key, &late) != 0)
    return 3;
  pthread_t t;
  if (pthread_create(&t, nullptr, &thread_main, nullptr) != 0)
    return 3;
  pthread_join(t, nullptr);
  return 0;
}
