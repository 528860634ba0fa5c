// A program started through the runtime whose main returns at once: what
// the start of every compiled program costs before its own code runs.
#include "std/src/rt/entry.h"

namespace {
int program_main() { return 0; }
} // namespace

VELK_MAIN(program_main)
