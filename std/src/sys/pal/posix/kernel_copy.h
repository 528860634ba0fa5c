// Copying between descriptors inside the kernel: copy_file_range between
// regular files, sendfile from a file, splice through a pipe, each probed
// once per process and skipped for good once the kernel refuses it.
//
//   CopyResult r = copy_regular_files(in, out, u64(-1));
//   if (r.kind == CopyResult::Kind::Fallback)   // finish another way from
//     ...                                       // r.written bytes on
#pragma once

#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/sync/atomic.h"
#include "std/src/io/error.h"
#include "std/src/os/fd/owned.h"
#include "std/src/sys/fs/posix/file_attr.h"

namespace velk::std::sys::pal::posix::kernel_copy {

using os::fd::RawFd;

// The outcome of one mechanism.
class [[nodiscard]] CopyResult {
public:
  enum class Kind : u8 {
    // The source ended, or the requested length was copied.
    Ended,
    // A real failure after `written` bytes.
    Error,
    // This mechanism cannot continue; `written` bytes were copied and the
    // caller finishes another way.
    Fallback,
  };
  [[nodiscard]] static CopyResult ended(u64 n) {
    return CopyResult(Kind::Ended, n);
  }
  [[nodiscard]] static CopyResult fallback(u64 n) {
    return CopyResult(Kind::Fallback, n);
  }
  [[nodiscard]] static CopyResult error(io::Error e, u64 n) {
    CopyResult r(Kind::Error, n);
    r.err = Some(static_cast<io::Error &&>(e));
    return r;
  }

  Kind kind;
  u64 written;
  // Set for Kind::Error.
  Option<io::Error> err;

private:
  CopyResult(Kind k, u64 n) : kind(k), written(n), err(None) {}
};

enum class SpliceMode : u8 { Sendfile, Splice };

// What is known about one end of a copy.
struct FdMeta {
  enum class Kind : u8 { Metadata, Socket, Pipe, NoneObtained };
  Kind kind;
  // Meaningful for Kind::Metadata only.
  fs::posix::FileAttr attr;

  [[nodiscard]] static FdMeta metadata(const fs::posix::FileAttr &a) {
    return FdMeta{Kind::Metadata, a};
  }
  [[nodiscard]] static FdMeta socket() { return FdMeta{Kind::Socket, {}}; }
  [[nodiscard]] static FdMeta pipe() { return FdMeta{Kind::Pipe, {}}; }
  [[nodiscard]] static FdMeta none() { return FdMeta{Kind::NoneObtained, {}}; }

  // A regular file; as a source also non-empty, since a file of a virtual
  // file system that reports size 0 may still have content that only
  // reading produces.
  [[nodiscard]] bool copy_file_range_candidate(bool input) const {
    return kind == Kind::Metadata && attr.is_file() &&
           (!input || attr.len() > 0);
  }
  [[nodiscard]] bool potential_sendfile_source() const {
    return kind == Kind::Metadata &&
           ((attr.is_file() && attr.len() > 0) || attr.is_block_device());
  }
  [[nodiscard]] bool maybe_fifo() const {
    switch (kind) {
    case Kind::Metadata:
      return attr.is_fifo();
    case Kind::Socket:
      return false;
    case Kind::Pipe:
    case Kind::NoneObtained:
      break;
    }
    return true;
  }
};

// What a stream tells a copy about itself: its meta and, when it is one
// descriptor the kernel may copy to or from directly, that descriptor.
struct CopyParams {
  FdMeta meta;
  Option<RawFd> fd;
};

inline constexpr u8 NOT_PROBED = 0;
inline constexpr u8 UNAVAILABLE = 1;
inline constexpr u8 AVAILABLE = 2;

// Process-wide verdicts, relaxed bytes that only move forward (tests reset
// them with reset_probes_for_tests).
extern constinit Atomic<u8> HAS_COPY_FILE_RANGE;
extern constinit Atomic<bool> HAS_SENDFILE;
extern constinit Atomic<bool> HAS_SPLICE;
void reset_probes_for_tests();

// copy_file_range from the current offsets, at most `max_len` bytes, in
// chunks of at most 1 GiB.
CopyResult copy_regular_files(RawFd reader, RawFd writer, u64 max_len);
// copy_file_range(-1, -1): EBADF means AVAILABLE, any other failure
// UNAVAILABLE; success panics with "unexpected copy_file_range probe
// success".
[[nodiscard]] u8 probe_copy_file_range_support();
// sendfile64 or splice from the current offsets, at most `len` bytes, in
// chunks of at most 0x7FFFF000 bytes.
CopyResult sendfile_splice(SpliceMode mode, RawFd reader, RawFd writer,
                           u64 len);
// The attributes of `fd` (statx or fstat64); NoneObtained on any failure.
[[nodiscard]] VELK_EXPORT FdMeta fd_to_meta(RawFd fd);

// The kernel mechanisms that apply to the two ends, in the order
// copy_file_range, sendfile, splice, each continuing from what the previous
// one copied. Fallback(total) when none finished: the caller copies the rest
// with reads and writes. Without a descriptor on either end: Fallback(0).
CopyResult copy_spec(const CopyParams &reader, const CopyParams &writer);

} // namespace velk::std::sys::pal::posix::kernel_copy
