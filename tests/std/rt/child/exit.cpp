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

#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <unistd.h>

namespace {

thread_local std::string thread_name = "main";
bool reenter = false;
pthread_barrier_t start_line;

void say(const std::string &text) {
  std::string line = text + "\n";
  (void)!write(STDOUT_FILENO, line.data(), line.size());
}

void on_exit_handler() {
  say("atexit on " + thread_name);
  // Long enough for a thread that lost the exit race to reach the guard:
  // without one it would run the C library's exit meanwhile and end the
  // process with its own status.
  usleep(20000);
  say("atexit done");
  if (reenter)
    velk::std::process::exit(5);
}

void *exiting_thread(void *arg) {
  const int k = static_cast<int>(reinterpret_cast<intptr_t>(arg));
  thread_name = "thread " + std::to_string(k);
  say(thread_name + " exiting");
  pthread_barrier_wait(&start_line);
  velk::std::process::exit(10 + k);
}

int start_threads(int first, int count) {
  for (int k = first; k < first + count; ++k) {
    pthread_t t;
    if (pthread_create(&t, nullptr, exiting_thread,
                       reinterpret_cast<void *>(static_cast<intptr_t>(k))) != 0)
      return 1;
    pthread_detach(t);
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
