// A program that is not C++, as a compiled Velk program is: linked by the C
// driver against the shared object alone, without the C++ library and
// without the GCC unwinder, and built without exception tables of its own.
// It reports on standard output whether the unwinder is in the process.
//
//   never       runs through start-up, formats, and returns: the unwinder
//               is still absent at the end of main
//   panics      a panic unwinds through a library frame with a destructor
//               (the completion guard of Once::call, whose landing pad
//               resumes through the library's trampoline) to a catch point,
//               then a second panic: the unwinder is loaded by the first
//               and is the only one in the process
//   racing      eight threads released together each raise the process's
//               first panic: those that find the entry points unpublished
//               all load them, and every panic is caught
//   exiting     a thread ends with pthread_exit inside Once::call: the C
//               library's forced unwind, through its own copy of the
//               unwinder, runs the library frame's cleanup, whose
//               personality routine and landing pad look the unwinder up
//               before the library has loaded it
//   unloadable  the process may open no more files, so the unwinder cannot
//               be opened: the first panic ends the process with the fatal
//               line that says why
#include "core/src/panic/location.h"
#include "core/src/panicking.h"
#include "std/src/panic/catch_unwind.h"
#include "std/src/panic/panic_hook_info.h"
#include "std/src/panicking/hook.h"
#include "std/src/rt/entry.h"
#include "std/src/sys/sync/once/futex.h"
#include "tests/support/child_note.h"
#include "velk/format.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>
#include <sys/resource.h>

namespace {

using velk::std::sys::sync::once::futex::Once;
using velk::std::sys::sync::once::futex::OnceState;
using velk::std::sys::sync::once::futex::POISONED;
using velk::std::sys::sync::once::futex::STATE_MASK;

const char *chosen_case = "";

bool unwinder_loaded() {
  void *handle = dlopen("libgcc_s.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr)
    return false;
  dlclose(handle);
  return true;
}

int count_unwinder(dl_phdr_info *info, size_t, void *data) {
  if (std::strstr(info->dlpi_name, "libgcc_s") != nullptr)
    ++*static_cast<int *>(data);
  return 0;
}

void report_loaded(const char *when) {
  velk_test::note(when);
  velk_test::note(unwinder_loaded() ? ": unwinder loaded\n"
                                    : ": unwinder absent\n");
}

void silent_hook(const velk::std::panic::PanicHookInfo &) {}

void panic_in_initialiser(void *, OnceState &) {
  velk::core::panicking::panic("initialiser panics");
}

void never_case() {
  velk::String text = velk::format<"{}-{}">(1, 2);
  velk_test::note(text.len() == 3 ? "formatted\n" : "not formatted\n");
  report_loaded("end of main");
}

void panics_case() {
  velk::std::panicking::set_hook(
      velk::std::panicking::PanicHook::from_fn(silent_hook));
  report_loaded("before the first panic");
  Once once;
  auto first = velk::std::panic::catch_unwind([&] {
    once.call(false, panic_in_initialiser, nullptr,
              velk::core::panic::Location::caller());
  });
  velk_test::note(first.is_err() ? "first panic caught\n" : "not caught\n");
  velk_test::note((once.word() & STATE_MASK) == POISONED ? "once poisoned\n"
                                                         : "once intact\n");
  report_loaded("after it");
  auto second = velk::std::panic::catch_unwind(
      [] { velk::core::panicking::panic("second"); });
  velk_test::note(second.is_err() ? "second panic caught\n" : "not caught\n");
  int copies = 0;
  dl_iterate_phdr(count_unwinder, &copies);
  velk_test::note(copies == 1 ? "one unwinder\n" : "not one unwinder\n");
}

constexpr int RACERS = 8;
int released = 0;
int caught = 0;

void *race_to_first_panic(void *) {
  while (__atomic_load_n(&released, __ATOMIC_ACQUIRE) == 0) {
  }
  auto r = velk::std::panic::catch_unwind(
      [] { velk::core::panicking::panic("racing"); });
  if (r.is_err())
    __atomic_fetch_add(&caught, 1, __ATOMIC_RELAXED);
  return nullptr;
}

void racing_case() {
  velk::std::panicking::set_hook(
      velk::std::panicking::PanicHook::from_fn(silent_hook));
  pthread_t threads[RACERS];
  for (pthread_t &t : threads)
    if (pthread_create(&t, nullptr, race_to_first_panic, nullptr) != 0)
      velk_test::note("pthread_create failed\n");
  report_loaded("threads started");
  __atomic_store_n(&released, 1, __ATOMIC_RELEASE);
  for (pthread_t &t : threads)
    pthread_join(t, nullptr);
  velk_test::note(__atomic_load_n(&caught, __ATOMIC_RELAXED) == RACERS
                      ? "every panic caught\n"
                      : "a panic was lost\n");
  report_loaded("joined");
}

void exit_in_initialiser(void *, OnceState &) { pthread_exit(nullptr); }

Once exiting_once;

void *exit_inside_the_library(void *) {
  exiting_once.call(false, exit_in_initialiser, nullptr,
                    velk::core::panic::Location::caller());
  return &exiting_once;
}

void exiting_case() {
  pthread_t thread;
  if (pthread_create(&thread, nullptr, exit_inside_the_library, nullptr) != 0)
    velk_test::note("pthread_create failed\n");
  void *result = &exiting_once;
  pthread_join(thread, &result);
  velk_test::note(result == nullptr ? "thread exited\n" : "thread returned\n");
  velk_test::note((exiting_once.word() & STATE_MASK) == POISONED
                      ? "once poisoned\n"
                      : "once intact\n");
  report_loaded("after it");
}

void unloadable_case() {
  velk::std::panicking::set_hook(
      velk::std::panicking::PanicHook::from_fn(silent_hook));
  rlimit no_files{};
  getrlimit(RLIMIT_NOFILE, &no_files);
  no_files.rlim_cur = 0;
  if (setrlimit(RLIMIT_NOFILE, &no_files) != 0)
    velk_test::note("setrlimit failed\n");
  auto r = velk::std::panic::catch_unwind(
      [] { velk::core::panicking::panic("no unwinder"); });
  velk_test::note(r.is_err() ? "caught\n" : "returned\n");
}

int program_main() {
  struct Case {
    const char *name;
    void (*run)();
  };
  constexpr Case CASES[] = {
      {"never", never_case},           {"panics", panics_case},
      {"racing", racing_case},         {"exiting", exiting_case},
      {"unloadable", unloadable_case},
  };
  for (const Case &c : CASES) {
    if (std::strcmp(c.name, chosen_case) == 0) {
      c.run();
      return 0;
    }
  }
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 2)
    chosen_case = argv[1];
  return velk::std::rt::entry::start(program_main, argc, argv,
                                     velk::std::rt::sigpipe::DEFAULT);
}
