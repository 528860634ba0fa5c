// A program started through the runtime starts a named thread and an
// unnamed one, both of which panic; it joins them and prints what join
// gave. With argv[1] "builder-nul" it starts a thread whose name holds a
// NUL byte instead.
#include <cstdio>
#include <cstring>

#include "tests/support/child_note.h"

#include "alloc/src/string.h"
#include "core/src/panicking.h"
#include "std/src/panicking/payloads.h"
#include "std/src/rt/entry.h"
#include "std/src/thread/builder.h"

namespace thread = velk::std::thread;

namespace {

const char *mode = "";

template <class T> void report_join(const char *who, thread::JoinHandle<T> h) {
  auto r = static_cast<thread::JoinHandle<T> &&>(h).join();
  char line[128];
  if (r.is_ok()) {
    std::snprintf(line, sizeof line, "%s: returned\n", who);
  } else {
    velk::Str text =
        velk::std::panicking::payload_as_str(r.error_ref().as_ref());
    std::snprintf(line, sizeof line, "%s: panicked with '%.*s'\n", who,
                  static_cast<int>(text.len()), text.as_ptr());
  }
  velk_test::note(line);
}

int app_main() {
  if (std::strcmp(mode, "builder-nul") == 0) {
    auto r = thread::Builder()
                 .name(velk::String::from(velk::Str("bad\0name", 8)))
                 .spawn([] {});
    velk_test::note("not reached\n");
    return r.is_ok() ? 0 : 3;
  }
  auto named = thread::Builder().name(velk::String::from("worker")).spawn([] {
    velk::core::panicking::panic("worker gave up");
  });
  if (named.is_err())
    return 3;
  report_join("worker", static_cast<decltype(named) &&>(named).take_value());
  report_join("unnamed", thread::spawn([] {
                velk::core::panicking::panic("unnamed gave up");
              }));
  report_join("fine", thread::spawn([] { return 1; }));
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 2)
    mode = argv[1];
  return velk::std::rt::entry::start(
      app_main, argc, argv, velk::std::rt::entry::SIGPIPE_POLICY_DEFAULT);
}
