// A forward-only cursor over a bounded range of DWARF-encoded bytes.
#include "std/src/sys/personality/dwarf/reader.h"

#include "core/src/cxx/limits.h"

namespace velk::std::sys::personality::dwarf {

DwarfReader DwarfReader::over(const u8 *bytes, usize len) {
  const usize at = reinterpret_cast<usize>(bytes);
  return DwarfReader(at, at, at + len);
}

// With `lo` at 0 and `hi` at the top address, `contains` refuses only a range that would run past
// the end of the address space. `high_water` starts at 0 here, not at `start`.
DwarfReader DwarfReader::unbounded(const u8 *start) {
  return DwarfReader(reinterpret_cast<usize>(start), 0,
                     cxx::numeric_limits<usize>::max());
}

Option<u64> DwarfReader::peek_le(usize at, usize n) {
  if (!contains(at, n))
    return None;
  // `contains` has already shown that n <= hi - at, so this sum cannot wrap.
  if (at + n > high_water)
    high_water = at + n;
  // The tables are byte streams: nothing in them is aligned.
  u8 bytes[8];
  __builtin_memcpy(bytes, reinterpret_cast<const void *>(at), n);
  u64 v = 0;
  for (usize i = 0; i < n; ++i)
    v |= static_cast<u64>(bytes[i]) << (8 * i);
  return Some(v);
}

Option<u8> DwarfReader::read_u8() {
  Option<u64> v = peek_le(ptr, 1);
  if (v.is_none())
    return None;
  ++ptr;
  return Some(static_cast<u8>(*v));
}

Option<u64> DwarfReader::read_le(usize n) {
  Option<u64> v = peek_le(ptr, n);
  if (v.is_some())
    ptr += n;
  return v;
}

// Each byte gives seven bits, lowest group first: 0xac 0x02 is 0x2c | (2 << 7) = 300.
Option<u64> DwarfReader::read_uleb128() {
  const usize start = ptr;
  u64 result = 0;
  unsigned shift = 0;
  for (;;) {
    Option<u8> b = read_u8();
    // `read_u8` has already stepped over the earlier bytes, so a number cut short must put the
    // cursor back. `high_water` stays raised.
    if (b.is_none()) {
      ptr = start;
      return None;
    }
    // Shifting a u64 by 64 or more is undefined. Longer numbers are still consumed to their last
    // byte, so the cursor ends up behind them.
    if (shift < 64)
      result |= static_cast<u64>(*b & 0x7f) << shift;
    shift += 7;
    if ((*b & 0x80) == 0)
      return Some(result);
  }
}

Option<i64> DwarfReader::read_sleb128() {
  const usize start = ptr;
  u64 result = 0;
  unsigned shift = 0;
  u8 byte = 0;
  do {
    Option<u8> b = read_u8();
    if (b.is_none()) {
      ptr = start;
      return None;
    }
    byte = *b;
    if (shift < 64)
      result |= static_cast<u64>(byte & 0x7f) << shift;
    shift += 7;
  } while (byte & 0x80);
  // The single byte 0x7f leaves shift = 7 and bit 6 set, so bits 7 to 63 are filled and the result
  // is -1; 0x3f stays 63.
  if (shift < 64 && (byte & 0x40) != 0)
    result |= ~static_cast<u64>(0) << shift;
  return Some(static_cast<i64>(result));
}

} // namespace velk::std::sys::personality::dwarf
