// Ways of ending a program started through VELK_MAIN, chosen by
// VELK_TEST_MODE. All output is written unbuffered to descriptor 1, so its
// order is the order of events. An exit handler registered with atexit
// reports the thread it runs on ("atexit on main" or "atexit on thread K")
// and, in the re-entry modes, calls std::process::exit itself.
//
//   return N        main returns N
//   exit N          main calls std::process::exit(N)
//   abort           main calls std::process::abort()
//   race-exit       threads 0 and 1 call std::process::exit(10 + K) at once
//   race-return     thread 1 calls std::process::exit(11) as main returns 10
//   reenter-exit    main calls std::process::exit(4); the handler exit(5)
//   reenter-return  main returns 0; the handler calls exit(5)
#include "std/src/process.h"
#include "std/src/rt/entry.h"
#include "std/src/thread/builder.h"
#include "std/src/thread/current.h"

#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <unistd.h>

namespace {

bool reenter = false;
pthread_barrier_t start_line;

void say(const std::string &text) {
  std::string line = text + "\n";
  (void)!write(STDOUT_FILENO, line.data(), line.size());
}

// The calling thread's name: "main", or the one its spawn gave it.
std::string thread_name() {
  velk::Option<velk::Str> name = velk::std::thread::current::current().name();
  return std::string(name.unwrap().as_ptr(), name.unwrap().len());
}

void on_exit_handler() {
  say("atexit on " + thread_name());
  // Long enough for a thread that lost the exit race to reach the guard:
  // without one it would run the C library's exit meanwhile and end the
  // process with its own status.
  usleep(20000);
  say("atexit done");
  if (reenter)
    velk::std::process::exit(5);
}

void exiting_thread(int k) {
  say(thread_name() + " exiting");
  pthread_barrier_wait(&start_line);
  velk::std::process::exit(10 + k);
}

// Starts the threads detached: their handles are dropped at once.
int start_threads(int first, int count) {
  for (int k = first; k < first + count; ++k) {
    const std::string name = "thread " + std::to_string(k);
    auto started =
        velk::std::thread::Builder()
            .name(velk::String::from(velk::Str(name.data(), name.size())))
            .spawn([k] { exiting_thread(k); });
    if (started.is_err())
      return 1;
  }
  return 0;
}

int program() {
  const char *mode_env = getenv("VELK_TEST_MODE");
  const std::string mode = mode_env != nullptr ? mode_env : "";
  atexit(on_exit_handler);
  if (mode.rfind("return ", 0) == 0)
    return atoi(mode.c_str() + 7);
  if (mode.rfind("exit ", 0) == 0) {
    velk::std::process::exit(atoi(mode.c_str() + 5));
  }
  if (mode == "abort")
    velk::std::process::abort();
  if (mode == "race-exit") {
    pthread_barrier_init(&start_line, nullptr, 2);
    if (start_threads(0, 2) != 0)
      return 97;
    pause();
  }
  if (mode == "race-return") {
    pthread_barrier_init(&start_line, nullptr, 2);
    if (start_threads(1, 1) != 0)
      return 97;
    say("main returning");
    pthread_barrier_wait(&start_line);
    return 10;
  }
  reenter = true;
  if (mode == "reenter-exit")
    velk::std::process::exit(4);
  if (mode == "reenter-return")
    return 0;
  return 98;
}

} // namespace

VELK_MAIN(program)
