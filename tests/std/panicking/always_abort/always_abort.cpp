// A panic once the always-abort flag is set (what a child process does
// right after fork): the abort line, and no hook. Linked against the
// static archive, where the flag's switch is reachable.
#include "core/src/macros/panic.h"
#include "std/src/panic/panic_hook_info.h"
#include "std/src/panicking/hook.h"
#include "std/src/panicking/panic_count.h"
#include "tests/support/child_note.h"

namespace {
void noisy_hook(const velk::std::panic::PanicHookInfo &) {
  velk_test::note("hook ran\n");
}
} // namespace

int main() {
  velk::std::panicking::set_hook(
      velk::std::panicking::PanicHook::from_fn(&noisy_hook));
  velk::std::panicking::panic_count::set_always_abort();
  int value = 42;
  VELK_PANIC("formatted {} message", value);
}
