// The standard streams at the platform level: stateless readers and
// writers of descriptors 0, 1 and 2, the test for a closed descriptor, and
// the raw, unbuffered writes to descriptor 2 for the paths that may not
// allocate or lock (fatal errors, the out-of-memory line, panic reports).
#pragma once

#include "core/src/io/borrowed_buf.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "core/src/str/str.h"
#include "std/src/io/error.h"
#include "std/src/io/io_slice.h"
#include "std/src/io/protocols.h"

namespace velk::std::sys::stdio::posix {

// The read-ahead of standard input.
inline constexpr usize STDIN_BUF_SIZE = 8192;

// Descriptor 0. One read system call per operation, through the
// descriptor layer (counts clamped, at most 1024 views); EINTR is not
// retried here.
class Stdin final : public io::Read<Stdin> {
public:
  constexpr Stdin() = default;
  [[nodiscard]] io::Result<usize> read(Slice<u8> buf);
  [[nodiscard]] io::Result<Unit> read_buf(io::BorrowedCursor cursor);
  [[nodiscard]] io::Result<usize> read_vectored(Slice<io::IoSliceMut> bufs);
  [[nodiscard]] bool is_read_vectored() const { return true; }
};

// Descriptor 1 or 2 (`FD`). One write system call per operation; flush
// does nothing.
template <int FD> class StdWriter final : public io::Write<StdWriter<FD>> {
public:
  constexpr StdWriter() = default;
  [[nodiscard]] io::Result<usize> write(Slice<const u8> buf);
  [[nodiscard]] io::Result<usize> write_vectored(Slice<const io::IoSlice> bufs);
  [[nodiscard]] bool is_write_vectored() const { return true; }
  [[nodiscard]] io::Result<Unit> flush() { return Ok(); }
};

using Stdout = StdWriter<1>;
using Stderr = StdWriter<2>;

extern template class StdWriter<1>;
extern template class StdWriter<2>;

// Whether `err` says the descriptor was not open (EBADF).
[[nodiscard]] bool is_ebadf(const io::Error &err);

// Writes the parts to descriptor 2 as one gathered write, continuing after
// short writes and EINTR. A closed descriptor (EBADF) counts as success.
// Returns false on any other error.
bool write_stderr_raw(Slice<const Str> parts);

} // namespace velk::std::sys::stdio::posix
