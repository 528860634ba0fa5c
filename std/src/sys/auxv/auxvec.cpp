/*
 * Scans the vector once, 16 bytes per pair; a repeated type overwrites the earlier value, and
 * AT_HWCAP2 alone still yields None.
 */
#include "std/src/sys/auxv/auxvec.h"

namespace velk::std::sys::auxv {

static constexpr usize PAIR = 16;

Option<HwcapWords> parse_hwcap(Slice<const u8> bytes) {
  HwcapWords words{0, 0};
  bool found = false;
  // `at` never passes the length, so the subtraction cannot wrap: 40 bytes give pairs at 0 and 16.
  for (usize at = 0; bytes.len() - at >= PAIR; at += PAIR) {
    u64 type = 0;
    u64 value = 0;
    // Copied out: the buffer has the alignment of bytes.
    __builtin_memcpy(&type, bytes.as_ptr() + at, 8);
    __builtin_memcpy(&value, bytes.as_ptr() + at + 8, 8);
    if (type == AT_NULL_TYPE)
      break;
    if (type == AT_HWCAP_TYPE) {
      words.hwcap = value;
      found = true;
    } else if (type == AT_HWCAP2_TYPE) {
      words.hwcap2 = value;
    }
  }
  if (!found)
    return None;
  return Some(words);
}

} // namespace velk::std::sys::auxv
