// The demo: a program started through the runtime's entry point.
#include "core/src/str/str.h"
#include "std/src/rt/entry.h"

#include <unistd.h>

// Writes the whole of `text` to standard output. The standard streams are
// not part of the library yet, so the demo writes to the descriptor itself.
static bool write_stdout(velk::Str text) {
  const char *p = text.as_ptr();
  size_t left = text.len();
  while (left > 0) {
    ssize_t n = write(STDOUT_FILENO, p, left);
    if (n < 0)
      return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

static int demo_main() {
  return write_stdout("hello from the Velk runtime\n") ? 0 : 1;
}

VELK_MAIN(demo_main)
