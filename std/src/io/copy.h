// `io::copy`: everything from a reader into a writer, inside the kernel
// where both ends are descriptors it can copy between.
//
//   VELK_TRY_ASSIGN(u64 n, io::copy(source_fd, pipe_writer));
//
// A stream offers itself to the kernel copy with a member
// `kernel_copy::CopyParams copy_params() const` (descriptors, pipes and the
// streams over them have one). Between two such streams the mechanisms run
// in the order copy_file_range, sendfile, splice; what none of them copies,
// and every copy between other streams, goes through an 8192-byte buffer
// (or, into a byte vector, straight into its spare room).
#pragma once

#include "core/src/cxx/concepts.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"
#include "std/src/io/error.h"
#include "std/src/io/impls.h"
#include "std/src/io/protocols.h"
#include "std/src/sys/pal/posix/kernel_copy.h"

namespace velk::std::io {

namespace kernel_copy = sys::pal::posix::kernel_copy;

template <class T>
concept HasCopyParams = requires(const T &t) {
  { t.copy_params() } -> cxx::same_as<kernel_copy::CopyParams>;
};

// Reads into an 8192-byte stack buffer and writes each chunk whole, until
// the reader ends; `Interrupted` reads are retried. Returns the count.
[[nodiscard]] VELK_EXPORT Result<u64> stack_buffer_copy(DynRead r, DynWrite w);
// Reads straight into the vector's spare room, growing it by at least
// 8192 bytes whenever it is full, until the reader ends.
[[nodiscard]] VELK_EXPORT Result<u64> copy_into_vec(DynRead r, ByteVec &v);

struct KernelCopied {
  // Whether the kernel copied everything there was.
  bool finished;
  u64 written;
};
// The kernel chain between two descriptor-backed streams. An interrupted
// kernel call is no reason to give up: the chain starts again from where it
// stopped. Other errors are returned.
[[nodiscard]] VELK_EXPORT Result<KernelCopied>
kernel_copy_chain(const kernel_copy::CopyParams &reader,
                  const kernel_copy::CopyParams &writer);

// Copies everything `r` yields into `w`; returns the number of bytes.
// Bytes already copied when an error ends the copy stay written.
template <IsRead R, IsWrite W> [[nodiscard]] Result<u64> copy(R &r, W &w) {
  u64 done = 0;
  if constexpr (HasCopyParams<R> && HasCopyParams<W>) {
    VELK_TRY_ASSIGN(KernelCopied k,
                    kernel_copy_chain(r.copy_params(), w.copy_params()));
    if (k.finished)
      return Ok(k.written);
    done = k.written;
  }
  u64 rest;
  if constexpr (cxx::is_same_v<W, VecWriter>) {
    VELK_TRY_ASSIGN(rest, copy_into_vec(DynRead::from(r), w.get_mut()));
  } else {
    VELK_TRY_ASSIGN(rest,
                    stack_buffer_copy(DynRead::from(r), DynWrite::from(w)));
  }
  return Ok(done + rest);
}

} // namespace velk::std::io
