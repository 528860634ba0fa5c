// Character counting, one byte or one machine word at a time.
#include "core/src/str/count.h"

#include "core/src/cxx/bit.h"
#include "core/src/cxx/cstdint.h"

namespace velk::core::str::count {

static constexpr usize WORD = sizeof(u64);
// Lane sums grow by at most 1 per word, so 192 words keep every byte lane
// below 256.
static constexpr usize CHUNK_WORDS = 192;
static constexpr usize UNROLL = 4;
static constexpr u64 LSB = 0x0101'0101'0101'0101;
static constexpr u64 EVEN_BYTES = 0x00FF'00FF'00FF'00FF;
static constexpr u64 ADD_U16_LANES = 0x0001'0001'0001'0001;

static bool is_char_start(u8 b) { return static_cast<i8>(b) >= -0x40; }

static usize count_bytewise(const u8 *p, usize n) {
  usize count = 0;
  for (usize i = 0; i < n; ++i)
    count += is_char_start(p[i]) ? 1 : 0;
  return count;
}

usize char_count_general_case(Str s) {
  return count_bytewise(s.as_bytes().as_ptr(), s.len());
}

static u64 load_word(const u8 *p) {
  u64 w;
  __builtin_memcpy(&w, p, WORD);
  return w;
}

// One bit per byte lane, set unless the byte is 0b10xxxxxx: either the top
// bit is clear or bit 6 is set.
static u64 char_starts(u64 w) { return ((~w >> 7) | (w >> 6)) & LSB; }

// Sum of the eight byte lanes: fold bytes into 16-bit lanes, then the
// multiplication gathers all four lanes into the top 16 bits.
static usize sum_lanes(u64 lanes) {
  u64 pairs = (lanes & EVEN_BYTES) + ((lanes >> 8) & EVEN_BYTES);
  return static_cast<usize>((pairs * ADD_U16_LANES) >> 48);
}

usize do_count_chars(Str s) {
  const u8 *p = s.as_bytes().as_ptr();
  usize n = s.len();
  usize head = static_cast<usize>(-cxx::bit_cast<cxx::uintptr_t>(p)) % WORD;
  if (n < head + WORD)
    return count_bytewise(p, n);

  usize total = count_bytewise(p, head);
  const u8 *body = p + head;
  usize words = (n - head) / WORD;
  usize tail = (n - head) % WORD;

  while (words > 0) {
    usize chunk = words < CHUNK_WORDS ? words : CHUNK_WORDS;
    u64 lanes = 0;
    usize i = 0;
    for (; i + UNROLL <= chunk; i += UNROLL) {
      const u8 *q = body + i * WORD;
      lanes += char_starts(load_word(q));
      lanes += char_starts(load_word(q + WORD));
      lanes += char_starts(load_word(q + 2 * WORD));
      lanes += char_starts(load_word(q + 3 * WORD));
    }
    for (; i < chunk; ++i)
      lanes += char_starts(load_word(body + i * WORD));
    total += sum_lanes(lanes);
    body += chunk * WORD;
    words -= chunk;
  }
  return total + count_bytewise(body, tail);
}

} // namespace velk::core::str::count
