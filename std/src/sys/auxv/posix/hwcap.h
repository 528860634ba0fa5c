// The processor's feature words for feature detection.
//
//   Option<auxv::HwcapWords> w = posix::hwcap_words();
#pragma once

#include "core/src/option.h"
#include "std/src/sys/auxv/auxvec.h"

namespace velk::std::sys::auxv::posix {

// On aarch64: AT_HWCAP and AT_HWCAP2 from getauxval, or, only when both are
// 0, from /proc/self/auxv; None when neither source gives AT_HWCAP. On
// other architectures None: their words hold other bits.
[[nodiscard]] Option<HwcapWords> hwcap_words();

// The words of the file at `path` read whole (/proc/self/auxv); None when
// it cannot be opened or read or holds no AT_HWCAP entry.
[[nodiscard]] Option<HwcapWords> hwcap_words_from_file(const char *path);

} // namespace velk::std::sys::auxv::posix
