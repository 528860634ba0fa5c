// Poisons a Once through a forced run that gives up, then enters it through
// the unforced entry named by the first argument ("call_once" or "wait"),
// which must panic.
#include <cstring>
#include <unistd.h>

#include "std/src/sync/once.h"

static constinit velk::std::sync::Once ONCE;

int main(int argc, char **argv) {
  if (argc != 2)
    return 2;
  ONCE.call_once_force(
      [](velk::std::sync::OnceState &state) { state.poison(); });
  if (ONCE.is_completed())
    return 3;
  const char note[] = "poisoned\n";
  if (write(1, note, sizeof note - 1) != sizeof note - 1)
    return 4;
  if (std::strcmp(argv[1], "call_once") == 0)
    ONCE.call_once([] {});
  else if (std::strcmp(argv[1], "wait") == 0)
    ONCE.wait();
  return 0;
}
