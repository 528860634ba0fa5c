// The kernel copy mechanisms and their process-wide probes, over the
// wrappers of std/src/sys/syscall/posix/copy.h (through which tests refuse a
// mechanism or fail the n-th call).
#include "std/src/sys/pal/posix/kernel_copy.h"

#include <errno.h>

#include "core/src/macros/assert.h"
#include "core/src/panicking.h"
#include "std/src/sys/syscall/posix/copy.h"

namespace velk::std::sys::pal::posix::kernel_copy {

namespace sc = sys::syscall::posix;

// Three states, because a refusal seen before any success needs a probe to interpret. Relaxed
// order is enough: the flag publishes no other data, and threads racing on it at worst probe more
// than once.
constinit Atomic<u8> HAS_COPY_FILE_RANGE{NOT_PROBED};
// These two start optimistic and are cleared by the first ENOSYS or EPERM; apart from the test
// reset nothing sets them again.
constinit Atomic<bool> HAS_SENDFILE{true};
constinit Atomic<bool> HAS_SPLICE{true};

void reset_probes_for_tests() {
  HAS_COPY_FILE_RANGE.store(NOT_PROBED, atomic::Relaxed);
  HAS_SENDFILE.store(true, atomic::Relaxed);
  HAS_SPLICE.store(true, atomic::Relaxed);
}

// The error number of a failed call (the wrappers report nothing else).
static int error_number(const io::Error &e) {
  Option<int> code = e.raw_os_error();
  // 0 equals none of the errno constants tested below, so an error without a number is treated as
  // an ordinary failure.
  return code.is_some() ? *code : 0;
}

u8 probe_copy_file_range_support() {
  // Descriptor -1 is never open, so a working call must answer EBADF and can move no data. Another
  // error, such as ENOSYS or a filter's EPERM, means the call itself is refused.
  io::Result<usize> r = sc::copy_file_range(-1, -1, 1);
  if (r.is_ok())
    core::panicking::panic("unexpected copy_file_range probe success");
  return error_number(r.error_ref()) == EBADF ? AVAILABLE : UNAVAILABLE;
}

CopyResult copy_regular_files(RawFd reader, RawFd writer, u64 max_len) {
  u8 state = HAS_COPY_FILE_RANGE.load(atomic::Relaxed);
  if (state == UNAVAILABLE)
    return CopyResult::fallback(0);
  if (max_len == 0)
    return CopyResult::ended(0);
  constexpr u64 CHUNK = u64{1} << 30;
  u64 written = 0;
  while (written < max_len) {
    u64 left = max_len - written;
    usize chunk = static_cast<usize>(left < CHUNK ? left : CHUNK);
    io::Result<usize> r = sc::copy_file_range(reader, writer, chunk);
    if (r.is_err()) {
      io::Error err = static_cast<io::Result<usize> &&>(r).take_error();
      int e = error_number(err);
      // Only a refusal before the first byte leads to a fallback. Once data has moved, the same
      // numbers are reported as a real error together with the count.
      if (written == 0 && (e == EPERM || e == ENOSYS || e == EOPNOTSUPP)) {
        // Refused: by the kernel, or by a filter that refuses every call,
        // or only for these files. The probe tells which.
        if (state == NOT_PROBED)
          HAS_COPY_FILE_RANGE.store(probe_copy_file_range_support(),
                                    atomic::Relaxed);
        return CopyResult::fallback(0);
      }
      if (written == 0 && (e == EBADF || e == EXDEV || e == EINVAL)) {
        // The call exists; these descriptors just do not suit it.
        if (state == NOT_PROBED)
          HAS_COPY_FILE_RANGE.store(AVAILABLE, atomic::Relaxed);
        return CopyResult::fallback(0);
      }
      // Possible after progress too, so the count goes along and the next mechanism continues
      // behind the bytes already copied.
      if (e == EOVERFLOW)
        return CopyResult::fallback(written);
      return CopyResult::error(static_cast<io::Error &&>(err), written);
    }
    if (state == NOT_PROBED) {
      HAS_COPY_FILE_RANGE.store(AVAILABLE, atomic::Relaxed);
      state = AVAILABLE;
    }
    usize n = r.value_ref();
    // A zero on the first call is ambiguous: files such as those in procfs can report no data here
    // and still deliver some to read. After progress, zero means end of file.
    if (n == 0)
      return written == 0 ? CopyResult::fallback(0)
                          : CopyResult::ended(written);
    written += static_cast<u64>(n);
  }
  return CopyResult::ended(written);
}

CopyResult sendfile_splice(SpliceMode mode, RawFd reader, RawFd writer,
                           u64 len) {
  // The mode picks the flag, so a refusal of sendfile leaves splice enabled, and the reverse.
  Atomic<bool> &flag = mode == SpliceMode::Sendfile ? HAS_SENDFILE : HAS_SPLICE;
  if (!flag.load(atomic::Relaxed))
    return CopyResult::fallback(0);
  if (len == 0)
    return CopyResult::ended(0);
  constexpr u64 CHUNK = 0x7FFFF000;
  u64 written = 0;
  while (written < len) {
    u64 left = len - written;
    usize chunk = static_cast<usize>(left < CHUNK ? left : CHUNK);
    // The argument orders differ: sendfile takes the destination first, splice the source.
    io::Result<usize> r = mode == SpliceMode::Sendfile
                              ? sc::sendfile(writer, reader, chunk)
                              : sc::splice(reader, writer, chunk);
    if (r.is_err()) {
      int e = error_number(r.error_ref());
      if (e == ENOSYS || e == EPERM) {
        flag.store(false, atomic::Relaxed);
        // The fallback below reports 0 bytes, which would lose count of data already moved; the
        // assertion stops that from passing unnoticed.
        VELK_ASSERT_EQ(written, u64{0});
        return CopyResult::fallback(0);
      }
      if (e == EINVAL) {
        VELK_ASSERT_EQ(written, u64{0});
        return CopyResult::fallback(0);
      }
      if (mode == SpliceMode::Sendfile && e == EOVERFLOW)
        return CopyResult::fallback(written);
      return CopyResult::error(
          static_cast<io::Result<usize> &&>(r).take_error(), written);
    }
    usize n = r.value_ref();
    if (n == 0)
      return CopyResult::ended(written);
    written += static_cast<u64>(n);
  }
  return CopyResult::ended(written);
}

// A failed stat is not passed on: its error is dropped and the caller gets the empty metadata.
FdMeta fd_to_meta(RawFd fd) {
  io::Result<fs::posix::FileAttr> attr = fs::posix::fstat_fd(fd);
  if (attr.is_err())
    return FdMeta::none();
  return FdMeta::metadata(attr.value_ref());
}

// Tries copy_file_range, then sendfile, then splice, each only where the metadata suits it. The
// first stage that ends or fails decides the result; one that falls back hands over to the next.
CopyResult copy_spec(const CopyParams &reader, const CopyParams &writer) {
  if (reader.fd.is_none() || writer.fd.is_none())
    return CopyResult::fallback(0);
  const RawFd in = reader.fd.unwrap_ref();
  const RawFd out = writer.fd.unwrap_ref();
  // In effect no limit: each stage runs until the source reports its end, an error occurs or it
  // falls back.
  constexpr u64 ALL = ~u64{0};
  u64 written = 0;

  // Turns a stage's own count into the running total. If the first stage falls back after 5 bytes
  // and the second ends after 7, the second result carries 12.
  auto stage = [&](CopyResult r, bool &done) {
    done = r.kind != CopyResult::Kind::Fallback;
    r.written += written;
    written = r.written;
    return r;
  };
  bool done = false;
  if (reader.meta.copy_file_range_candidate(true) &&
      writer.meta.copy_file_range_candidate(false)) {
    CopyResult r = stage(copy_regular_files(in, out, ALL), done);
    if (done)
      return r;
  }
  if (reader.meta.potential_sendfile_source()) {
    CopyResult r =
        stage(sendfile_splice(SpliceMode::Sendfile, in, out, ALL), done);
    if (done)
      return r;
  }
  // One pipe end is enough, on either side, since splice needs a pipe for at least one descriptor.
  if (reader.meta.maybe_fifo() || writer.meta.maybe_fifo()) {
    CopyResult r =
        stage(sendfile_splice(SpliceMode::Splice, in, out, ALL), done);
    if (done)
      return r;
  }
  // The caller has to copy the rest itself and add this total to its own.
  return CopyResult::fallback(written);
}

} // namespace velk::std::sys::pal::posix::kernel_copy
