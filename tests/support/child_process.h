// Runs a child program and collects its status and output, for tests of
// behaviour that ends or shapes a process.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace velk_test {

struct ChildOptions {
  std::vector<std::string> args;
  // Descriptors to close in the child before it starts (0, 1, 2, ...).
  std::vector<int> close_fds;
  // Environment entries "NAME=value", replacing inherited ones of that name;
  // a bare "NAME" removes the inherited one.
  std::vector<std::string> env;
  // Text fed to the child's standard input (closed after).
  std::string stdin_text;
  // Signal disposition for SIGPIPE in the child before exec: -1 leaves it,
  // 0 sets SIG_DFL, 1 sets SIG_IGN.
  int sigpipe = -1;
  // Whole seconds before the child is killed with SIGKILL.
  int timeout_seconds = 60;
};

struct ChildResult {
  int status = 0; // as returned by waitpid
  bool timed_out = false;
  std::string stdout_text;
  // Without the note qemu-user adds when the program dies of a signal.
  std::string stderr_text;

  bool exited() const;
  int exit_code() const;
  bool killed_by(int signo) const;
  // A one-line description for failure messages.
  std::string describe() const;
};

// Path of a child program built from tests/<layer>/<module>/child/<name>.cpp,
// named "<layer>_<module>_<name>".
std::string child_path(const std::string &name);

// Starts the program at `path` and waits for it.
ChildResult run_program(const std::string &path,
                        const ChildOptions &options = {});

// Starts the child program `name` (see child_path) and waits for it.
ChildResult run_child(const std::string &name,
                      const ChildOptions &options = {});

// Starts the child program `name` with the arguments `args` and otherwise
// default options, and waits for it.
inline ChildResult run_child_with_args(const std::string &name,
                                       std::vector<std::string> args) {
  ChildOptions options;
  options.args = std::move(args);
  return run_child(name, options);
}

} // namespace velk_test
