// A forward-only cursor over a bounded range of DWARF-encoded bytes.
#pragma once

#include "core/src/option.h"
#include "core/src/primitive.h"

namespace velk::std::sys::personality::dwarf {

// Reads fixed-size little-endian values and LEB128 numbers from the byte at
// address `ptr` onwards. Every read stays inside [lo, hi): a read that would
// cross `hi` returns None and leaves the cursor where it was. The bounds are
// addresses rather than a pointer and a length so that the same reader serves
// a table of known size (tests, fuzzing) and the unwinder's tables, whose
// size nobody states (bounds of the whole address space).
//
// `high_water` records the address one past the highest byte ever read (`lo`
// before the first read), so that a caller can tell how much of the range a
// decision depended on.
class DwarfReader {
public:
  constexpr DwarfReader(usize start, usize lo_bound, usize hi_bound)
      : ptr(start), lo(lo_bound), hi(hi_bound), high_water(lo_bound) {}

  // A reader over the `len` bytes at `bytes`, starting at the first.
  static DwarfReader over(const u8 *bytes, usize len);
  // A reader starting at `start` whose bounds are the whole address space.
  static DwarfReader unbounded(const u8 *start);

  // Whether `n` bytes at address `at` lie inside the bounds.
  [[nodiscard]] constexpr bool contains(usize at, usize n) const {
    return at >= lo && at <= hi && n <= hi - at;
  }

  // Reads `n` (at most 8) bytes at address `at` as a little-endian number,
  // without moving the cursor.
  [[nodiscard]] Option<u64> peek_le(usize at, usize n);

  [[nodiscard]] Option<u8> read_u8();
  // `n` (at most 8) bytes, little-endian, zero-extended.
  [[nodiscard]] Option<u64> read_le(usize n);
  // Unsigned LEB128. Bits beyond the 64th are dropped: the format has no
  // overflow check.
  [[nodiscard]] Option<u64> read_uleb128();
  // Signed LEB128, sign-extended from bit 6 of its last byte when fewer than
  // 64 bits were read.
  [[nodiscard]] Option<i64> read_sleb128();

  usize ptr;
  usize lo;
  usize hi;
  usize high_water;
};

} // namespace velk::std::sys::personality::dwarf
