// getauxval reports no error (an absent entry is 0), so it is called
// directly.
#include <sys/auxv.h>

#include "std/src/sys/auxv/posix/hwcap.h"

namespace velk::std::sys::auxv::posix {

Option<HwcapWords> hwcap_words() {
  HwcapWords w{::getauxval(AT_HWCAP), ::getauxval(AT_HWCAP2)};
  if (w.hwcap != 0 || w.hwcap2 != 0)
    return Some(w);
  return hwcap_words_from_file("/proc/self/auxv");
}

} // namespace velk::std::sys::auxv::posix
