// A program started through VELK_MAIN whose main writes a line to standard
// output (unbuffered, so it is out before anything else happens) and then
// panics: the process must exit with status 101 after the panic report.
#include "core/src/panicking.h"
#include "std/src/rt/entry.h"

#include <unistd.h>

namespace {

int program_main() {
  const char line[] = "main ran\n";
  if (write(STDOUT_FILENO, line, sizeof line - 1) != sizeof line - 1)
    return 2;
  velk::core::panicking::panic("main gave up");
}

} // namespace

VELK_MAIN(program_main)
