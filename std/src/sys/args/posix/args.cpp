// Capture of the command line at load time.
//
// The C library calls every function in a loaded object's initialiser array
// with (argc, argv, envp) before the program's own code runs, so the
// arguments are available even to code that runs before `main` and to
// programs whose entry point never passes them on.
#include "std/src/sys/args/posix/args.h"

#include "core/src/sync/atomic.h"

namespace velk::std::sys::args::posix {

constinit Atomic<isize> ARGC{0};
constinit Atomic<const char *const *> ARGV{nullptr};

void init(isize argc, const char *const *argv) {
  ARGC.store(argc, atomic::Relaxed);
  ARGV.store(argv, atomic::Relaxed);
}

isize argc() { return ARGC.load(atomic::Relaxed); }

const char *const *argv() { return ARGV.load(atomic::Relaxed); }

static void capture(int argc, char **argv, char ** /*envp*/) {
  init(static_cast<isize>(argc), argv);
}

using InitFn = void (*)(int, char **, char **);

// Priority 98 sorts this entry after the processor-feature initialisers,
// which take lower numbers, and before the unnumbered entries, the first of
// which is the C runtime's frame-registration stub. (99 is taken: the
// sanitizers register each object's globals at that priority.)
[[gnu::used,
  gnu::section(".init_array.00098")]] constinit const InitFn ARGV_INIT_ARRAY =
    &capture;

} // namespace velk::std::sys::args::posix
