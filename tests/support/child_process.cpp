// Fork, exec and collect a child program's status and output.
#include "tests/support/child_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Forks and executes a program with its three standard descriptors on pipes, then gathers what it
// prints and how it ends. The argument and environment arrays are built before the fork; the
// parent feeds stdin, drains both outputs through poll until they close, and reaps the child, with
// one deadline covering draining and reaping. Running out of time kills the child and marks the
// result, and that mark overrides the wait status in the result's queries.
extern char **environ;

namespace velk_test {

bool ChildResult::exited() const { return !timed_out && WIFEXITED(status); }
int ChildResult::exit_code() const {
  return exited() ? WEXITSTATUS(status) : -1;
}
bool ChildResult::killed_by(int signo) const {
  return !timed_out && WIFSIGNALED(status) && WTERMSIG(status) == signo;
}

std::string ChildResult::describe() const {
  std::string d;
  if (timed_out)
    d = "timed out";
  else if (WIFEXITED(status))
    d = "exited with " + std::to_string(WEXITSTATUS(status));
  else if (WIFSIGNALED(status))
    d = "killed by signal " + std::to_string(WTERMSIG(status));
  else
    d = "status " + std::to_string(status);
  return d + "; stdout: [" + stdout_text + "] stderr: [" + stderr_text + "]";
}

std::string child_path(const std::string &name) {
  return std::string(VELK_CHILD_DIR) + "/" + name;
}

// A monotonic clock keeps the deadline unaffected by changes to the system time.
static double now_seconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) +
         static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Moves `fd` to `target` in the child, closing the original.
static void move_fd(int fd, int target) {
  // dup2 onto the same number does nothing and would leave close-on-exec set, so the flag is
  // cleared by hand.
  if (fd == target) {
    int flags = fcntl(fd, F_GETFD);
    fcntl(fd, F_SETFD, flags & ~FD_CLOEXEC);
    return;
  }
  dup2(fd, target);
  close(fd);
}

// qemu-user reports a guest that dies of a signal with a line of its own on
// the guest's standard error; it is not the program's output.
static void drop_emulator_note(ChildResult &result) {
  if (!VELK_TEST_UNDER_EMULATOR || !WIFSIGNALED(result.status))
    return;
  const std::string prefix = "qemu: uncaught target signal ";
  std::string &err = result.stderr_text;
  size_t at = err.rfind(prefix);
  // The note must begin a line and be the last one, ending in the final newline: "oops\nqemu:
  // uncaught target signal 6 ...\n" is cut at 5, leaving "oops\n".
  if (at == std::string::npos || (at != 0 && err[at - 1] != '\n'))
    return;
  if (err.find('\n', at) != err.size() - 1)
    return;
  err.erase(at);
}

ChildResult run_program(const std::string &path, const ChildOptions &options) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 ||
      pipe2(err_pipe, O_CLOEXEC) != 0) {
    ChildResult r;
    r.stderr_text = std::string("pipe failed: ") + strerror(errno);
    r.status = -1;
    return r;
  }

  std::vector<std::string> argv_store;
  argv_store.push_back(path);
  for (const auto &a : options.args)
    argv_store.push_back(a);
  // Pointers are taken only once argv_store is complete, since its growth could move the strings.
  std::vector<char *> argv;
  for (auto &a : argv_store)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  // Entries of options.env replace inherited ones of the same name; a bare
  // name removes the inherited one.
  std::vector<std::string> env_store;
  auto overridden = [&](const char *entry) {
    for (const auto &e : options.env) {
      size_t eq = e.find('=');
      std::string name = eq == std::string::npos ? e : e.substr(0, eq);
      // The '=' check demands a whole name: "PATH" matches "PATH=/bin" but not "PATHS=x", where
      // index 4 holds 'S'.
      if (std::strncmp(entry, name.c_str(), name.size()) == 0 &&
          entry[name.size()] == '=')
        return true;
    }
    return false;
  };
  for (char **e = environ; *e != nullptr; ++e)
    if (!overridden(*e))
      env_store.emplace_back(*e);
  for (const auto &e : options.env)
    if (e.find('=') != std::string::npos)
      env_store.push_back(e);
  std::vector<char *> envp;
  for (auto &e : env_store)
    envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    // Standard descriptors first; the pipe ends sit above 2.
    int in_fd = fcntl(in_pipe[0], F_DUPFD_CLOEXEC, 10);
    int out_fd = fcntl(out_pipe[1], F_DUPFD_CLOEXEC, 10);
    int err_fd = fcntl(err_pipe[1], F_DUPFD_CLOEXEC, 10);
    move_fd(in_fd, 0);
    move_fd(out_fd, 1);
    move_fd(err_fd, 2);
    if (options.sigpipe == 0)
      signal(SIGPIPE, SIG_DFL);
    if (options.sigpipe == 1)
      signal(SIGPIPE, SIG_IGN);
    // Runs after the redirection, so listing 1 closes the stdout pipe end just installed.
    for (int fd : options.close_fds)
      close(fd);
    execve(path.c_str(), argv.data(), envp.data());
    // _exit skips the exit handlers and stdio buffers copied from the parent; a failed exec shows
    // as exit code 127.
    _exit(127);
  }
  // If the parent kept the write ends open, its reads would never reach end of file.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);

  ChildResult result;
  if (pid < 0) {
    result.status = -1;
    result.stderr_text = std::string("fork failed: ") + strerror(errno);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    return result;
  }

  // Feed stdin (small texts fit the pipe), then close it.
  signal(SIGPIPE, SIG_IGN);
  if (!options.stdin_text.empty())
    (void)!write(in_pipe[1], options.stdin_text.data(),
                 options.stdin_text.size());
  close(in_pipe[1]);

  double deadline = now_seconds() + options.timeout_seconds;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_count = 2;
  char buf[4096];
  while (open_count > 0) {
    // Recomputed on each pass, so steady output cannot extend the deadline; 1.5 seconds left gives
    // 1500, and under a millisecond truncates to 0 and counts as expired.
    int remaining_ms = static_cast<int>((deadline - now_seconds()) * 1000);
    if (remaining_ms <= 0) {
      kill(pid, SIGKILL);
      result.timed_out = true;
      break;
    }
    int n = poll(fds, 2, remaining_ms);
    if (n < 0 && errno == EINTR)
      continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0)
        continue;
      ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        (i == 0 ? result.stdout_text : result.stderr_text).append(buf, got);
      } else if (got == 0 || errno != EINTR) {
        close(fds[i].fd);
        // poll skips negative descriptors, so the other stream can go on alone.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  for (auto &p : fds)
    if (p.fd >= 0)
      close(p.fd);
  // A child that closed its output but keeps running still meets the deadline.
  while (true) {
    pid_t w = waitpid(pid, &result.status, WNOHANG);
    if (w == pid)
      break;
    if (w < 0 && errno != EINTR)
      break;
    if (now_seconds() > deadline) {
      kill(pid, SIGKILL);
      result.timed_out = true;
      // Blocks until the killed child is reaped, leaving no zombie.
      waitpid(pid, &result.status, 0);
      break;
    }
    usleep(1000);
  }
  drop_emulator_note(result);
  return result;
}

ChildResult run_child(const std::string &name, const ChildOptions &options) {
  return run_program(child_path(name), options);
}

} // namespace velk_test
