// Starts through lang_start_internal with the SIGPIPE policy code in
// VELK_TEST_SIGPIPE_CODE, then reports on standard output what a program it
// execs inherits (the helper named by VELK_TEST_HELPER prints its SIGPIPE
// disposition) and what a write to a pipe without readers does: "EPIPE" if
// it fails with EPIPE; otherwise SIGPIPE ends the process here.
//
// With VELK_TEST_FAULT=signal-fails, signal() is interposed and fails.
#include "std/src/rt/lang_start.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

extern "C" sighandler_t signal(int signo, sighandler_t handler) {
  const char *fault = getenv("VELK_TEST_FAULT");
  if (fault != nullptr && strcmp(fault, "signal-fails") == 0) {
    errno = EINVAL;
    return SIG_ERR;
  }
  using SignalFn = sighandler_t (*)(int, sighandler_t);
  return reinterpret_cast<SignalFn>(dlsym(RTLD_NEXT, "signal"))(signo, handler);
}

namespace {

int run_helper() {
  const char *helper = getenv("VELK_TEST_HELPER");
  if (helper == nullptr)
    return 90;
  char *const argv[] = {const_cast<char *>(helper), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, helper, nullptr, nullptr, argv, environ) != 0)
    return 91;
  int status;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return 92;
  return 0;
}

int check_broken_pipe(const void *) {
  if (int failed = run_helper(); failed != 0)
    return failed;
  int fds[2];
  if (pipe(fds) != 0)
    return 93;
  close(fds[0]);
  ssize_t n = write(fds[1], "x", 1);
  int error = errno;
  printf("%s\n", n == -1 && error == EPIPE ? "EPIPE" : "write did not fail");
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  const char *code = getenv("VELK_TEST_SIGPIPE_CODE");
  if (code == nullptr)
    return 94;
  const velk::std::rt::MainFn program{check_broken_pipe, nullptr};
  return static_cast<int>(velk::std::rt::lang_start_internal(
      program, argc, argv, static_cast<velk::u8>(atoi(code))));
}
