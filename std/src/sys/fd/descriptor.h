// `Descriptor<D>`, the one descriptor surface of every type that owns a
// descriptor through a FileDesc (pipes now; files, sockets and child pipes
// as they come): conversions, close-on-exec duplication, the descriptor
// flags, the terminal test and the Debug form, written once.
//
//   class PipeReader final : public io::Read<PipeReader>,
//                            public sys::fd::Descriptor<PipeReader> {
//   public:
//     explicit PipeReader(FileDesc fd);                 // required
//     const FileDesc &as_inner() const;                 // required
//     FileDesc &as_inner_mut();                         // required
//     static constexpr Str DEBUG_NAME = "PipeReader";   // opts into Debug
//   };
//   io::Result<PipeReader> copy = reader.try_clone();   // at 3 or above
//
// The operations forward to FileDesc, whose descriptor calls are the
// wrappers of std/src/sys/syscall/posix/fd.h; nothing here is virtual and
// each member is a one-line forward.
#pragma once

#include "core/src/cxx/concepts.h"
#include "core/src/fmt/builders.h"
#include "core/src/fmt/formatter.h"
#include "core/src/panic/location.h"
#include "core/src/str/str.h"
#include "std/src/io/error.h"
#include "std/src/os/fd/owned.h"
#include "std/src/sys/fd/posix/file_desc.h"

namespace velk::std::sys::fd {

template <class D> class Descriptor {
public:
  // Takes ownership of `fd`. Panics with "fd != -1" when it is -1.
  [[nodiscard]] static D from_raw_fd(
      os::fd::RawFd fd,
      const core::panic::Location &loc = core::panic::Location::caller()) {
    return D(posix::FileDesc(os::fd::OwnedFd::from_raw_fd(fd, loc)));
  }

  [[nodiscard]] os::fd::BorrowedFd as_fd() const {
    return self().as_inner().as_fd();
  }
  [[nodiscard]] os::fd::RawFd as_raw_fd() const {
    return self().as_inner().as_raw_fd();
  }
  // Gives up ownership without closing.
  [[nodiscard]] os::fd::RawFd into_raw_fd() {
    return static_cast<D &>(*this).as_inner_mut().into_raw_fd();
  }

  // A second handle on the same open file: `fcntl(F_DUPFD_CLOEXEC, 3)`,
  // close-on-exec and never 0, 1 or 2.
  [[nodiscard]] io::Result<D> try_clone() const {
    VELK_TRY_ASSIGN(posix::FileDesc fd, self().as_inner().duplicate());
    return Ok(D(static_cast<posix::FileDesc &&>(fd)));
  }
  // `ioctl(FIONBIO)`.
  [[nodiscard]] io::Result<Unit> set_nonblocking(bool on) const {
    return self().as_inner().set_nonblocking(on);
  }
  // Sets FD_CLOEXEC unless it is set already.
  [[nodiscard]] io::Result<Unit> set_cloexec() const {
    return self().as_inner().set_cloexec();
  }
  // Whether the descriptor refers to a terminal; false for any other file
  // and for a number that is not open.
  [[nodiscard]] bool is_terminal() const {
    return self().as_inner().is_terminal();
  }

private:
  const D &self() const { return static_cast<const D &>(*this); }
};

// The types that take the shared Debug form "{DEBUG_NAME}(" + the
// FileDesc's form + ")", for instance "PipeReader(FileDesc(OwnedFd { fd: 3
// }))".
template <class D>
concept DebugDescriptor = cxx::derived_from<D, Descriptor<D>> && requires {
  { D::DEBUG_NAME } -> cxx::convertible_to<Str>;
};

} // namespace velk::std::sys::fd

namespace velk::core::fmt {
template <class D>
requires std::sys::fd::DebugDescriptor<D>
struct Debug<D> {
  static Result fmt(const D &d, Formatter &f) {
    return f.debug_tuple_field1_finish(D::DEBUG_NAME, d.as_inner());
  }
};
} // namespace velk::core::fmt
