// Reading the auxiliary vector from its file, the fallback for a C library
// whose getauxval gives nothing.
#include <fcntl.h>

#include "alloc/src/vec/vec.h"
#include "std/src/sys/auxv/posix/hwcap.h"
#include "std/src/sys/syscall/posix/cvt.h"
#include "std/src/sys/syscall/posix/fd.h"

namespace velk::std::sys::auxv::posix {

namespace sc = sys::syscall::posix;

static constexpr usize READ_ROUND = 4096;

// Reads the whole file into `out`; false on any error.
static bool read_whole(sc::RawFd fd, alloc::vec::Vec<u8> &out) {
  for (;;) {
    out.reserve(READ_ROUND);
    for (;;) {
      usize room = out.capacity() - out.len();
      if (room == 0)
        break;
      io::Result<usize> r = sc::retry_on_interrupt(
          [&] { return sc::read(fd, out.as_mut_ptr() + out.len(), room); });
      if (r.is_err())
        return false;
      if (r.value_ref() == 0)
        return true;
      out.set_len(out.len() + r.value_ref());
    }
  }
}

Option<HwcapWords> hwcap_words_from_file(const char *path) {
  io::Result<sc::RawFd> opened = sc::retry_on_interrupt(
      [&] { return sc::open(path, O_RDONLY | O_CLOEXEC, 0); });
  if (opened.is_err())
    return None;
  alloc::vec::Vec<u8> bytes;
  bool ok = read_whole(opened.value_ref(), bytes);
  (void)sc::close(opened.value_ref());
  if (!ok)
    return None;
  return parse_hwcap(Slice<const u8>(bytes.as_ptr(), bytes.len()));
}

} // namespace velk::std::sys::auxv::posix
