// A program started through the runtime prints the names its threads'
// handles report: the main thread's, made on first use, and another's.
#include <cstdio>
#include <pthread.h>

#include "tests/support/child_note.h"

#include "std/src/rt/entry.h"
#include "std/src/thread/current.h"
#include "std/src/thread/thread.h"

namespace current = velk::std::thread::current;

namespace {

void print_name(const char *who) {
  velk::std::thread::Thread me = current::current();
  velk::Option<velk::Str> name = me.name();
  velk::Option<velk::CStr> cname = me.cname();
  char line[96];
  if (name.is_none())
    std::snprintf(line, sizeof line, "%s: none %s\n", who,
                  cname.is_none() ? "none" : "some");
  else
    std::snprintf(line, sizeof line, "%s: %.*s %zu\n", who,
                  static_cast<int>(name->len()), name->as_ptr(),
                  cname.is_none() ? 0 : cname->to_bytes_with_nul().len());
  velk_test::note(line);
}

void *other_main(void *) {
  print_name("other");
  return nullptr;
}

int app_main() {
  print_name("main");
  pthread_t t;
  if (pthread_create(&t, nullptr, &other_main, nullptr) != 0)
    return 3;
  pthread_join(t, nullptr);
  return 0;
}

} // namespace

VELK_MAIN(app_main)
