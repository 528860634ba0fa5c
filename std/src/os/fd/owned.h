// `OwnedFd`, a descriptor closed exactly once when dropped, and
// `BorrowedFd`, the same number without ownership.
//
//   OwnedFd fd = OwnedFd::from_raw_fd(raw);      // takes over `raw`
//   io::Result<OwnedFd> copy = fd.try_clone();   // close-on-exec, at 3 or up
//   RawFd n = fd.as_fd().as_raw_fd();            // still owned by `fd`
//
// A live descriptor is never -1: building either type from -1 panics with
// "fd != -1". A moved-from OwnedFd owns nothing and closes nothing.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "std/src/io/error.h"

namespace velk::std::os::fd {

// A descriptor number as the kernel knows it.
using RawFd = i32;

class OwnedFd;

namespace detail {
// "fd != -1"
[[noreturn]] VELK_EXPORT void fd_is_minus_one(const core::panic::Location &loc);
} // namespace detail

class BorrowedFd {
public:
  // Borrows `fd`, which must stay open while the result is used. Panics
  // with "fd != -1" when fd is -1.
  [[nodiscard]] static BorrowedFd borrow_raw(
      RawFd fd,
      const core::panic::Location &loc = core::panic::Location::caller()) {
    if (fd == -1)
      detail::fd_is_minus_one(loc);
    return BorrowedFd(fd);
  }

  [[nodiscard]] RawFd as_raw_fd() const { return fd; }
  // A new descriptor for the same open file: `fcntl(F_DUPFD_CLOEXEC, 3)`,
  // close-on-exec and never 0, 1 or 2.
  [[nodiscard]] VELK_EXPORT io::Result<OwnedFd> try_clone_to_owned() const;
  // Whether the descriptor refers to a terminal; false for any other file
  // and for a number that is not open.
  [[nodiscard]] VELK_EXPORT bool is_terminal() const;

private:
  explicit BorrowedFd(RawFd n) : fd(n) {}
  RawFd fd;
};

class OwnedFd {
public:
  // Takes ownership of `fd`. Panics with "fd != -1" when fd is -1.
  [[nodiscard]] static OwnedFd from_raw_fd(
      RawFd fd,
      const core::panic::Location &loc = core::panic::Location::caller()) {
    if (fd == -1)
      detail::fd_is_minus_one(loc);
    return OwnedFd(fd);
  }

  OwnedFd(OwnedFd &&other) noexcept : fd(other.fd) { other.fd = -1; }
  OwnedFd &operator=(OwnedFd &&other) noexcept {
    if (this != &other) {
      reset();
      fd = other.fd;
      other.fd = -1;
    }
    return *this;
  }
  OwnedFd(const OwnedFd &) = delete;
  OwnedFd &operator=(const OwnedFd &) = delete;
  // Closes the descriptor; a failing close is ignored.
  ~OwnedFd() { reset(); }

  [[nodiscard]] BorrowedFd as_fd() const { return BorrowedFd::borrow_raw(fd); }
  [[nodiscard]] RawFd as_raw_fd() const { return fd; }
  // Gives up ownership without closing.
  [[nodiscard]] RawFd into_raw_fd() {
    RawFd n = fd;
    fd = -1;
    return n;
  }
  // See BorrowedFd::try_clone_to_owned.
  [[nodiscard]] io::Result<OwnedFd> try_clone() const {
    return as_fd().try_clone_to_owned();
  }
  // See BorrowedFd::is_terminal.
  [[nodiscard]] bool is_terminal() const { return as_fd().is_terminal(); }

private:
  explicit OwnedFd(RawFd n) : fd(n) {}
  void reset() {
    if (fd != -1)
      close_raw(fd);
    fd = -1;
  }
  VELK_EXPORT static void close_raw(RawFd fd);

  RawFd fd;
};

} // namespace velk::std::os::fd

namespace velk::core::fmt {
// "OwnedFd { fd: 3 }" and "BorrowedFd { fd: 3 }".
template <> struct Debug<std::os::fd::OwnedFd> {
  VELK_EXPORT static Result fmt(const std::os::fd::OwnedFd &fd, Formatter &f);
};
template <> struct Debug<std::os::fd::BorrowedFd> {
  VELK_EXPORT static Result fmt(const std::os::fd::BorrowedFd &fd,
                                Formatter &f);
};
} // namespace velk::core::fmt
