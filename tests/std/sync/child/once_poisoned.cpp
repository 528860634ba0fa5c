// Poisons a Once in the way the first argument names ("gave_up": a forced
// run calls poison(); "panicked": an initialiser panics), then enters it
// through the unforced entry named by the second ("call_once" or "wait"),
// which must panic. Started through the runtime, so that panic ends the
// program with exit code 101.
#include <cstring>

#include "core/src/panicking.h"
#include "std/src/panic/catch_unwind.h"
#include "std/src/rt/lang_start.h"
#include "std/src/rt/sigpipe.h"
#include "std/src/sync/once.h"
#include "tests/support/child_note.h"

static constinit velk::std::sync::Once ONCE;

namespace {

struct Args {
  const char *how;
  const char *entry;
};

velk::i32 enter_poisoned(const void *context) {
  const Args &args = *static_cast<const Args *>(context);
  if (std::strcmp(args.how, "gave_up") == 0) {
    ONCE.call_once_force(
        [](velk::std::sync::OnceState &state) { state.poison(); });
  } else if (std::strcmp(args.how, "panicked") == 0) {
    auto r = velk::std::panic::catch_unwind([] {
      ONCE.call_once([] { velk::core::panicking::panic("initialiser"); });
    });
    if (r.is_ok())
      return 5;
  } else {
    return 2;
  }
  if (ONCE.is_completed())
    return 3;
  velk_test::note("poisoned\n");
  if (std::strcmp(args.entry, "call_once") == 0)
    ONCE.call_once([] {});
  else if (std::strcmp(args.entry, "wait") == 0)
    ONCE.wait();
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3)
    return 2;
  const Args args{argv[1], argv[2]};
  const velk::std::rt::MainFn program{enter_poisoned, &args};
  return static_cast<int>(velk::std::rt::lang_start_internal(
      program, argc, argv, velk::std::rt::sigpipe::DEFAULT));
}
