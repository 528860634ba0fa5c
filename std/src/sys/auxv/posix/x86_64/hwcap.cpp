// The x86_64 words hold x86 feature bits, which the aarch64 feature table
// must not read: no words.
#include "std/src/sys/auxv/posix/hwcap.h"

namespace velk::std::sys::auxv::posix {

Option<HwcapWords> hwcap_words() { return None; }

} // namespace velk::std::sys::auxv::posix
