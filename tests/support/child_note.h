// Progress notes for child programs: written straight to standard output,
// with no buffer, so that a note made before an abort still reaches the test.
#pragma once

#include <cstring>

#include <unistd.h>

namespace velk_test {

// Writes `text` to descriptor 1; a child that cannot report exits with 4.
inline void note(const char *text) {
  if (write(1, text, std::strlen(text)) < 0)
    _exit(4);
}

} // namespace velk_test
