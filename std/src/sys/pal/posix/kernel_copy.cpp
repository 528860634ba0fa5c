// The kernel copy mechanisms and their process-wide probes.
//
// copy_file_range entered glibc in 2.27; a program may run on an older one,
// so the C library's function is a weak reference and the raw system call
// stands in when the loader did not find it. Every call first asks the
// fault-injection seam, through which tests refuse a mechanism or fail the
// n-th call.
#include "std/src/sys/pal/posix/kernel_copy.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "core/src/macros/assert.h"
#include "core/src/panicking.h"
#include "std/src/sys/fault_injection/fault_injection.h"

#pragma weak copy_file_range

namespace velk::std::sys::pal::posix::kernel_copy {

namespace fi = sys::fault_injection;

constinit cxx::atomic<u8> HAS_COPY_FILE_RANGE{NOT_PROBED};
constinit cxx::atomic<bool> HAS_SENDFILE{true};
constinit cxx::atomic<bool> HAS_SPLICE{true};

void reset_probes_for_tests() {
  HAS_COPY_FILE_RANGE.store(NOT_PROBED, cxx::memory_order_relaxed);
  HAS_SENDFILE.store(true, cxx::memory_order_relaxed);
  HAS_SPLICE.store(true, cxx::memory_order_relaxed);
}

// Applies the seam to one call of `m` about to move `len` bytes: -1 with
// errno set when it must fail, else the length to pass on.
static isize seam(fi::Mechanism m, usize &len) {
  int refused = fi::refused(m);
  if (refused != 0) {
    errno = refused;
    return -1;
  }
  fi::Verdict v = fi::check(fi::Op::Copy, len);
  if (v.error != 0) {
    errno = v.error;
    return -1;
  }
  len = v.max_len;
  return 0;
}

static isize call_copy_file_range(int in, int out, usize len) {
  if (seam(fi::Mechanism::CopyFileRange, len) == -1)
    return -1;
  if (&::copy_file_range != nullptr)
    return ::copy_file_range(in, nullptr, out, nullptr, len, 0);
  return ::syscall(SYS_copy_file_range, in, nullptr, out, nullptr, len, 0);
}

u8 probe_copy_file_range_support() {
  if (call_copy_file_range(-1, -1, 1) != -1)
    core::panicking::panic("unexpected copy_file_range probe success");
  return errno == EBADF ? AVAILABLE : UNAVAILABLE;
}

CopyResult copy_regular_files(RawFd reader, RawFd writer, u64 max_len) {
  u8 state = HAS_COPY_FILE_RANGE.load(cxx::memory_order_relaxed);
  if (state == UNAVAILABLE)
    return CopyResult::fallback(0);
  if (max_len == 0)
    return CopyResult::ended(0);
  constexpr u64 CHUNK = u64{1} << 30;
  u64 written = 0;
  while (written < max_len) {
    u64 left = max_len - written;
    usize chunk = static_cast<usize>(left < CHUNK ? left : CHUNK);
    isize n = call_copy_file_range(reader, writer, chunk);
    if (n == -1) {
      int e = errno;
      io::Error err = io::Error::from_raw_os_error(e);
      if (written == 0 && (e == EPERM || e == ENOSYS || e == EOPNOTSUPP)) {
        // Refused: by the kernel, or by a filter that refuses every call,
        // or only for these files. The probe tells which.
        if (state == NOT_PROBED)
          HAS_COPY_FILE_RANGE.store(probe_copy_file_range_support(),
                                    cxx::memory_order_relaxed);
        return CopyResult::fallback(0);
      }
      if (written == 0 && (e == EBADF || e == EXDEV || e == EINVAL)) {
        // The call exists; these descriptors just do not suit it.
        if (state == NOT_PROBED)
          HAS_COPY_FILE_RANGE.store(AVAILABLE, cxx::memory_order_relaxed);
        return CopyResult::fallback(0);
      }
      if (e == EOVERFLOW)
        return CopyResult::fallback(written);
      return CopyResult::error(static_cast<io::Error &&>(err), written);
    }
    if (state == NOT_PROBED) {
      HAS_COPY_FILE_RANGE.store(AVAILABLE, cxx::memory_order_relaxed);
      state = AVAILABLE;
    }
    if (n == 0)
      return written == 0 ? CopyResult::fallback(0)
                          : CopyResult::ended(written);
    written += static_cast<u64>(n);
  }
  return CopyResult::ended(written);
}

CopyResult sendfile_splice(SpliceMode mode, RawFd reader, RawFd writer,
                           u64 len) {
  cxx::atomic<bool> &flag =
      mode == SpliceMode::Sendfile ? HAS_SENDFILE : HAS_SPLICE;
  if (!flag.load(cxx::memory_order_relaxed))
    return CopyResult::fallback(0);
  if (len == 0)
    return CopyResult::ended(0);
  constexpr u64 CHUNK = 0x7FFFF000;
  u64 written = 0;
  while (written < len) {
    u64 left = len - written;
    usize chunk = static_cast<usize>(left < CHUNK ? left : CHUNK);
    isize n;
    if (mode == SpliceMode::Sendfile) {
      n = seam(fi::Mechanism::Sendfile, chunk);
      if (n != -1)
        n = ::sendfile64(writer, reader, nullptr, chunk);
    } else {
      n = seam(fi::Mechanism::Splice, chunk);
      if (n != -1)
        n = ::splice(reader, nullptr, writer, nullptr, chunk, 0);
    }
    if (n == -1) {
      int e = errno;
      if (e == ENOSYS || e == EPERM) {
        flag.store(false, cxx::memory_order_relaxed);
        VELK_ASSERT_EQ(written, u64{0});
        return CopyResult::fallback(0);
      }
      if (e == EINVAL) {
        VELK_ASSERT_EQ(written, u64{0});
        return CopyResult::fallback(0);
      }
      if (mode == SpliceMode::Sendfile && e == EOVERFLOW)
        return CopyResult::fallback(written);
      return CopyResult::error(io::Error::from_raw_os_error(e), written);
    }
    if (n == 0)
      return CopyResult::ended(written);
    written += static_cast<u64>(n);
  }
  return CopyResult::ended(written);
}

FdMeta fd_to_meta(RawFd fd) {
  io::Result<fs::posix::FileAttr> attr = fs::posix::fstat_fd(fd);
  if (attr.is_err())
    return FdMeta::none();
  return FdMeta::metadata(attr.value_ref());
}

CopyResult copy_spec(const CopyParams &reader, const CopyParams &writer) {
  if (reader.fd.is_none() || writer.fd.is_none())
    return CopyResult::fallback(0);
  const RawFd in = reader.fd.unwrap_ref();
  const RawFd out = writer.fd.unwrap_ref();
  constexpr u64 ALL = ~u64{0};
  u64 written = 0;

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
  if (reader.meta.maybe_fifo() || writer.meta.maybe_fifo()) {
    CopyResult r =
        stage(sendfile_splice(SpliceMode::Splice, in, out, ALL), done);
    if (done)
      return r;
  }
  return CopyResult::fallback(written);
}

} // namespace velk::std::sys::pal::posix::kernel_copy
