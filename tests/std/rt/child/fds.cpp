// Started with some standard descriptors closed; reports, as `main` sees
// them, what descriptors 0, 1 and 2 are, into the file named by
// VELK_TEST_REPORT (standard output may be one of the closed ones).
//
// poll, dup and open are interposed: the library's calls reach these
// definitions first. VELK_TEST_FAULT makes one of them fail:
//   poll-eintr     the first poll fails with EINTR, later ones succeed
//   poll-<errno>   every poll fails with EINVAL, EAGAIN, ENOMEM or EPERM
//   dup-emfile     every dup fails with EMFILE
//   open-enoent    opening /dev/null fails with ENOENT
#undef _FORTIFY_SOURCE
#include "std/src/rt/entry.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int poll_calls = 0;
int dup_calls = 0;
int null_opens = 0;

bool fault_is(const char *name) {
  const char *fault = getenv("VELK_TEST_FAULT");
  return fault != nullptr && strcmp(fault, name) == 0;
}

template <class F> F next_symbol(const char *name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int poll(struct pollfd *fds, nfds_t n, int timeout) {
  ++poll_calls;
  if (fault_is("poll-eintr") && poll_calls == 1) {
    errno = EINTR;
    return -1;
  }
  static const struct {
    const char *fault;
    int error;
  } failures[] = {{"poll-einval", EINVAL},
                  {"poll-eagain", EAGAIN},
                  {"poll-enomem", ENOMEM},
                  {"poll-eperm", EPERM}};
  for (const auto &f : failures) {
    if (fault_is(f.fault)) {
      errno = f.error;
      return -1;
    }
  }
  return next_symbol<int (*)(struct pollfd *, nfds_t, int)>("poll")(fds, n,
                                                                    timeout);
}

extern "C" int dup(int fd) {
  ++dup_calls;
  if (fault_is("dup-emfile")) {
    errno = EMFILE;
    return -1;
  }
  return next_symbol<int (*)(int)>("dup")(fd);
}

extern "C" int open(const char *path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list ap;
    va_start(ap, flags);
    mode = static_cast<mode_t>(va_arg(ap, int));
    va_end(ap);
  }
  if (strcmp(path, "/dev/null") == 0) {
    ++null_opens;
    if (fault_is("open-enoent")) {
      errno = ENOENT;
      return -1;
    }
  }
  return next_symbol<int (*)(const char *, int, ...)>("open")(path, flags,
                                                              mode);
}

namespace {

// "null", "pipe", "closed" or "other", then the access mode and whether the
// descriptor is close-on-exec.
std::string describe(int fd, const struct stat &dev_null) {
  int fd_flags = fcntl(fd, F_GETFD);
  if (fd_flags == -1)
    return errno == EBADF ? "closed" : "fcntl-failed";
  struct stat st;
  if (fstat(fd, &st) != 0)
    return "fstat-failed";
  std::string d;
  if (S_ISCHR(st.st_mode) && st.st_rdev == dev_null.st_rdev)
    d = "null";
  else if (S_ISFIFO(st.st_mode))
    d = "pipe";
  else
    d = "other";
  int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
  d += mode == O_RDWR ? " rdwr" : mode == O_RDONLY ? " rdonly" : " wronly";
  d += (fd_flags & FD_CLOEXEC) != 0 ? " cloexec" : " inherit";
  return d;
}

int report() {
  // Everything below may open descriptors; look first.
  struct stat dev_null;
  if (stat("/dev/null", &dev_null) != 0)
    return 90;
  std::string lines;
  for (int fd = 0; fd <= 2; ++fd)
    lines += "fd" + std::to_string(fd) + " " + describe(fd, dev_null) + "\n";
  // Status flags belong to the open file description: setting O_NONBLOCK
  // through descriptor 0 shows which descriptors share it, i.e. came from
  // one open and dups of it.
  int fl = fcntl(0, F_GETFL);
  if (fl != -1 && fcntl(0, F_SETFL, fl | O_NONBLOCK) == 0) {
    lines += "shares-with-fd0";
    for (int fd = 1; fd <= 2; ++fd) {
      int f = fcntl(fd, F_GETFL);
      if (f != -1 && (f & O_NONBLOCK) != 0)
        lines += " " + std::to_string(fd);
    }
    lines += "\n";
    fcntl(0, F_SETFL, fl);
  }
  lines += "poll " + std::to_string(poll_calls) + " dup " +
           std::to_string(dup_calls) + " open " + std::to_string(null_opens) +
           "\n";
  const char *path = getenv("VELK_TEST_REPORT");
  if (path == nullptr)
    return 91;
  FILE *f = fopen(path, "we");
  if (f == nullptr)
    return 92;
  fputs(lines.c_str(), f);
  return fclose(f) == 0 ? 0 : 93;
}

} // namespace

VELK_MAIN(report)
