// The start-up routine: set-up, `main`, shutdown, exit guard.
#include "std/src/rt/lang_start.h"

#include "std/src/rt/cleanup.h"
#include "std/src/rt/seams.h"
#include "std/src/sys/exit_guard/posix/exit_guard.h"
#include "std/src/sys/pal/posix/init.h"
#include "std/src/thread/current/id.h"
#include "std/src/thread/main_thread.h"

namespace velk::std::rt {

namespace {
struct InitArgs {
  isize argc;
  const char *const *argv;
  u8 sigpipe;
};
} // namespace

static void init(void *context) {
  const InitArgs &args = *static_cast<const InitArgs *>(context);
  sys::pal::posix::init(args.argc, args.argv, args.sigpipe);
  // An id that code before `main` already took is kept: values derived from
  // it (lock owners, for one) must keep matching this thread.
  thread::main_thread::set(thread::current::id::get_or_init());
}

static void shutdown(void * /*context*/) { cleanup(); }

static void exit_guard(void * /*context*/) {
  sys::exit_guard::posix::unique_thread_exit();
}

isize lang_start_internal(const MainFn &main, isize argc,
                          const char *const *argv, u8 sigpipe) {
  InitArgs args{argc, argv, sigpipe};
  seams::run_rt_step(init, &args);
  const isize code = seams::run_main(main);
  seams::run_rt_step(shutdown, nullptr);
  seams::run_rt_step(exit_guard, nullptr);
  return code;
}

} // namespace velk::std::rt
