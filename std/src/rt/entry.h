// The C-level entry point of a program started through the runtime.
//
//   static int app_main() {
//     ...
//     return 0;
//   }
//   VELK_MAIN(app_main)
//
// defines `int main(int, char**)`, which hands `app_main` to
// std::rt::lang_start_internal: closed standard descriptors are reopened on
// /dev/null, SIGPIPE is ignored, the command line is stored, and after
// `app_main` returns the runtime's shutdown work runs once before the
// process exits with its status. `app_main` takes nothing and returns a
// status convertible to a 32-bit integer, or nothing (status 0); it may be a
// function or a callable object whose call operator is const.
//
// A program that wants another SIGPIPE policy names it:
//
//   VELK_MAIN_WITH_SIGPIPE(app_main, SIG_DFL)   // a broken pipe kills
//
// with one of DEFAULT, INHERIT, SIG_IGN, SIG_DFL (see std/src/rt/sigpipe.h).
// The name is pasted, never expanded, so it works next to <signal.h>, and a
// misspelt policy fails to compile.
#pragma once

#include "core/src/cxx/type_traits.h"
#include "core/src/primitive.h"
#include "std/src/rt/lang_start.h"
#include "std/src/rt/sigpipe.h"

#pragma push_macro("SIG_IGN")
#pragma push_macro("SIG_DFL")
#undef SIG_IGN
#undef SIG_DFL

namespace velk::std::rt::entry {

// The policy codes under the names VELK_MAIN_WITH_SIGPIPE pastes together.
inline constexpr u8 SIGPIPE_POLICY_DEFAULT = sigpipe::DEFAULT;
inline constexpr u8 SIGPIPE_POLICY_INHERIT = sigpipe::INHERIT;
inline constexpr u8 SIGPIPE_POLICY_SIG_IGN = sigpipe::SIG_IGN;
inline constexpr u8 SIGPIPE_POLICY_SIG_DFL = sigpipe::SIG_DFL;

template <class F> using ProgramStatus = cxx::invoke_result_t<const F &>;

// What VELK_MAIN accepts as the program's main.
template <class F>
concept ProgramMain = cxx::is_invocable_v<const F &> &&
    (cxx::is_void_v<ProgramStatus<F>> ||
     cxx::is_convertible_v<ProgramStatus<F>, i32>);

template <ProgramMain F> i32 call_program_main(const void *context) {
  const F &program_main = *static_cast<const F *>(context);
  if constexpr (cxx::is_void_v<ProgramStatus<F>>) {
    program_main();
    return 0;
  } else {
    return static_cast<i32>(program_main());
  }
}

// The body of the generated C-level main.
template <ProgramMain F>
int start(F program_main, int argc, char **argv, u8 sigpipe) {
  const MainFn erased{&call_program_main<F>, &program_main};
  return static_cast<int>(lang_start_internal(erased, argc, argv, sigpipe));
}

} // namespace velk::std::rt::entry

#pragma pop_macro("SIG_DFL")
#pragma pop_macro("SIG_IGN")

// Defines the C-level main of the program: runs `program_main` under the
// runtime with the SIGPIPE policy `policy` (DEFAULT, INHERIT, SIG_IGN or
// SIG_DFL, as a bare name).
#define VELK_MAIN_WITH_SIGPIPE(program_main, policy)                           \
  int main(int argc, char **argv) {                                            \
    return ::velk::std::rt::entry::start(                                      \
        program_main, argc, argv,                                              \
        ::velk::std::rt::entry::SIGPIPE_POLICY_##policy);                      \
  }

// Defines the C-level main of the program with the default SIGPIPE policy.
#define VELK_MAIN(program_main) VELK_MAIN_WITH_SIGPIPE(program_main, DEFAULT)
