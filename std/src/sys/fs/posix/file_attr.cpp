// statx with its once-per-process probe, and the fstat64 fallback.
//
// statx exists from Linux 4.11 and glibc 2.28; a seccomp filter may still
// refuse it (ENOSYS or EPERM). A first failure is not enough to tell that
// from an ordinary error, so it is followed by one probe with a null
// buffer: EFAULT proves that the call reached the kernel's statx.
#include "std/src/sys/fs/posix/file_attr.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "core/src/sync/atomic.h"
#include "std/src/sys/syscall/posix/stat.h"

namespace velk::std::sys::fs::posix {

namespace sc = sys::syscall::posix;

static constinit Atomic<u8> STATX_SAVED_STATE{0};

StatxState statx_saved_state() {
  return static_cast<StatxState>(STATX_SAVED_STATE.load(atomic::Relaxed));
}
static void save(StatxState s) {
  STATX_SAVED_STATE.store(static_cast<u8>(s), atomic::Relaxed);
}
void reset_statx_state_for_tests() { save(StatxState::Unknown); }

static u64 compose_dev(u32 major, u32 minor) {
  return (u64{minor} & 0xff) | ((u64{major} & 0xfff) << 8) |
         ((u64{minor} & ~u64{0xff}) << 12) | ((u64{major} & ~u64{0xfff}) << 32);
}

static FileTimestamp ts(const struct statx_timestamp &t) {
  return FileTimestamp{t.tv_sec, static_cast<i64>(t.tv_nsec)};
}

// Empty when statx is unusable here: the caller then asks the stat family.
static Option<io::Result<FileAttr>> try_statx(int dirfd, const char *path,
                                              int flags) {
  StatxState state = statx_saved_state();
  if (state == StatxState::Unavailable)
    return None;
  struct statx buf {};
  io::Result<Unit> r = sc::statx(dirfd, path, flags, 0xFFF, &buf);
  if (r.is_err()) {
    io::Error e = static_cast<io::Result<Unit> &&>(r).take_error();
    if (state == StatxState::Present)
      return Some(io::Result<FileAttr>(Err(static_cast<io::Error &&>(e))));
    io::Result<Unit> probe = sc::statx(0, nullptr, 0, 0xFFF, nullptr);
    if (probe.is_err() && probe.error_ref().raw_os_error() == Some(EFAULT)) {
      save(StatxState::Present);
      return Some(io::Result<FileAttr>(Err(static_cast<io::Error &&>(e))));
    }
    save(StatxState::Unavailable);
    return None;
  }
  if (state == StatxState::Unknown)
    save(StatxState::Present);
  FileAttr a{};
  a.dev = compose_dev(buf.stx_dev_major, buf.stx_dev_minor);
  a.ino = buf.stx_ino;
  a.mode = buf.stx_mode;
  a.nlink = buf.stx_nlink;
  a.uid = buf.stx_uid;
  a.gid = buf.stx_gid;
  a.rdev = compose_dev(buf.stx_rdev_major, buf.stx_rdev_minor);
  a.size = static_cast<i64>(buf.stx_size);
  a.blksize = static_cast<i32>(buf.stx_blksize);
  a.blocks = static_cast<i64>(buf.stx_blocks);
  a.atime = ts(buf.stx_atime);
  a.mtime = ts(buf.stx_mtime);
  a.ctime = ts(buf.stx_ctime);
  a.statx_extra_fields =
      Some(StatxExtraFields{buf.stx_mask, ts(buf.stx_btime)});
  return Some(io::Result<FileAttr>(Ok(a)));
}

io::Result<FileAttr> fstat_fd(i32 fd) {
  Option<io::Result<FileAttr>> viastatx = try_statx(fd, "", AT_EMPTY_PATH);
  if (viastatx.is_some())
    return static_cast<Option<io::Result<FileAttr>> &&>(viastatx).unwrap();
  struct stat64 st {};
  VELK_TRY(sc::fstat(fd, &st));
  FileAttr a{};
  a.dev = st.st_dev;
  a.ino = st.st_ino;
  a.mode = st.st_mode;
  a.nlink = st.st_nlink;
  a.uid = st.st_uid;
  a.gid = st.st_gid;
  a.rdev = st.st_rdev;
  a.size = st.st_size;
  a.blksize = static_cast<i32>(st.st_blksize);
  a.blocks = st.st_blocks;
  a.atime = FileTimestamp{st.st_atim.tv_sec, st.st_atim.tv_nsec};
  a.mtime = FileTimestamp{st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  a.ctime = FileTimestamp{st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
  a.statx_extra_fields = None;
  return Ok(a);
}

} // namespace velk::std::sys::fs::posix
