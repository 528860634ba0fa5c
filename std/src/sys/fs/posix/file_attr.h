// `FileAttr`, the attributes of a file as the kernel reports them, and the
// statx-or-fstat64 query of an open descriptor.
//
// The kernel is asked with statx where it works and with the stat family
// where it does not; which, is decided once per process (`STATX_SAVED_STATE`).
#pragma once

#include "core/src/option.h"
#include "core/src/primitive.h"
#include "std/src/io/error.h"

namespace velk::std::sys::fs::posix {

struct FileTimestamp {
  i64 sec;
  i64 nsec;
};

// The fields only statx reports.
struct StatxExtraFields {
  u32 stx_mask;
  FileTimestamp stx_btime;
};

struct FileAttr {
  u64 dev;
  u64 ino;
  u32 mode;
  u64 nlink;
  u32 uid;
  u32 gid;
  u64 rdev;
  i64 size;
  i32 blksize;
  i64 blocks;
  FileTimestamp atime;
  FileTimestamp mtime;
  FileTimestamp ctime;
  // Present exactly when the attributes came from statx.
  Option<StatxExtraFields> statx_extra_fields;

  static constexpr u32 TYPE_MASK = 0170000;
  [[nodiscard]] u32 file_type() const { return mode & TYPE_MASK; }
  [[nodiscard]] bool is_file() const { return file_type() == 0100000; }
  [[nodiscard]] bool is_dir() const { return file_type() == 0040000; }
  [[nodiscard]] bool is_symlink() const { return file_type() == 0120000; }
  [[nodiscard]] bool is_fifo() const { return file_type() == 0010000; }
  [[nodiscard]] bool is_block_device() const { return file_type() == 0060000; }
  [[nodiscard]] bool is_char_device() const { return file_type() == 0020000; }
  [[nodiscard]] bool is_socket() const { return file_type() == 0140000; }
  [[nodiscard]] u64 len() const { return static_cast<u64>(size); }
};

// The process-wide verdict on statx; it only moves forward.
enum class StatxState : u8 { Unknown = 0, Present = 1, Unavailable = 2 };
[[nodiscard]] StatxState statx_saved_state();
// Puts the verdict back to Unknown, for tests that refuse statx.
void reset_statx_state_for_tests();

// The attributes of the open descriptor `fd`: statx(fd, "", AT_EMPTY_PATH),
// or fstat64 where statx is unavailable.
[[nodiscard]] io::Result<FileAttr> fstat_fd(i32 fd);

} // namespace velk::std::sys::fs::posix
