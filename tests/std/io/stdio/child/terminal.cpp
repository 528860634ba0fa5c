// Points descriptors 0, 1 and 2 at what VELK_TEST_FDS names, then reports
// what the standard stream handles and their locks answer to is_terminal:
//
//   VELK_TEST_FDS="<fd0> <fd1> <fd2>"
//
// each word "tty" (the far end of a new pseudo-terminal), "pipe", "null"
// (/dev/null) or "keep" (as the program was started). The report goes to
// the standard error the program was started with, one digit per handle:
// stdin, stdin lock, stdout, stdout lock, stderr, stderr lock.
#include "std/src/io/is_terminal.h"
#include "std/src/io/stdio/stdio.h"
#include "std/src/rt/entry.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace io = velk::std::io;

// The far end of a new pseudo-terminal, or -1.
int open_pty_far_end() {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
    return -1;
  const char *name = ptsname(master);
  return name != nullptr ? open(name, O_RDWR | O_NOCTTY) : -1;
}

constexpr int KEEP = -2;

// A descriptor of the kind `kind` for standard descriptor `target`, KEEP
// for "keep", -1 when it cannot be had.
int open_kind(const std::string &kind, int target) {
  if (kind == "keep")
    return KEEP;
  if (kind == "tty")
    return open_pty_far_end();
  if (kind == "null")
    return open("/dev/null", O_RDWR);
  if (kind == "pipe") {
    int fds[2];
    if (pipe(fds) != 0)
      return -1;
    // The other end stays open, so the pipe is a live one.
    return target == 0 ? fds[0] : fds[1];
  }
  return -1;
}

char digit(bool b) { return b ? '1' : '0'; }

template <io::IsTerminal... T> std::string answers(const T &...handles) {
  return std::string{digit(handles.is_terminal())...};
}

int program() {
  // Reported through a copy of the standard error the program began with,
  // which descriptor 2 may no longer be.
  int report_fd = dup(STDERR_FILENO);
  const char *spec = getenv("VELK_TEST_FDS");
  if (report_fd < 0 || spec == nullptr)
    return 97;
  std::istringstream words(spec);
  for (int target = 0; target < 3; ++target) {
    std::string kind;
    if (!(words >> kind))
      return 98;
    int fd = open_kind(kind, target);
    if (fd == -1)
      return 99;
    if (fd != KEEP && dup2(fd, target) != target)
      return 99;
  }

  std::string report;
  {
    io::stdio::StdinLock in = io::stdin().lock();
    report += answers(io::stdin(), in);
  }
  {
    io::stdio::StdoutLock out = io::stdout().lock();
    report += answers(io::stdout(), out);
  }
  io::stdio::StderrLock err = io::stderr().lock();
  report += answers(io::stderr(), err) + "\n";
  return write(report_fd, report.data(), report.size()) ==
                 static_cast<ssize_t>(report.size())
             ? 0
             : 96;
}

} // namespace

VELK_MAIN(program)
