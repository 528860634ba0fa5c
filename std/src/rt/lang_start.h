// The start-up routine that a program's entry point hands control to.
//
//   static i32 call_main(const void*) { return run_program(); }
//   int main(int argc, char** argv) {
//     const std::rt::MainFn program{call_main, nullptr};
//     return static_cast<int>(std::rt::lang_start_internal(
//         program, argc, argv, std::rt::sigpipe::DEFAULT));
//   }
//
// C++ programs get this entry point from VELK_MAIN (std/src/rt/entry.h).
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"

namespace velk::std::rt {

// The program's `main`, type-erased: `call(context)` runs it and returns its
// 32-bit status.
struct MainFn {
  i32 (*call)(const void *context);
  const void *context;
};

// Sets the process up, runs `main`, shuts down and returns the exit code, the
// sign-extended status of `main`; the caller returns it from the C-level
// main. Before `main`: closed descriptors among 0, 1 and 2 are opened on
// /dev/null, the SIGPIPE policy `sigpipe` (a std::rt::sigpipe code) is
// applied, the command line `argc`/`argv` is stored and the main thread's
// identity recorded. After it: the shutdown work (see rt::cleanup) and the
// exit guard, so a concurrent std::process::exit and a returning `main`
// terminate the process once. A `sigpipe` value that is not a policy code
// is a broken contract and ends the process with an abort.
VELK_EXPORT isize lang_start_internal(const MainFn &main, isize argc,
                                      const char *const *argv, u8 sigpipe);

} // namespace velk::std::rt
