// The scalar values at the edges of the invalid ranges are constants, and a
// Char compares and converts back only explicitly.
// expect: success
#include "core/src/char/char.h"

void take(velk::Char c);
void snippet();
void snippet() {
  take(U'\0');
  take(U'\uD7FF');
  take(U'\uE000');
  take(U'\U0010FFFF');
  take(velk::core::char_::MAX);
}

constexpr velk::Char E = U'\u00E9';
static_assert(static_cast<velk::u32>(E) == 0xE9 && E.to_u32() == 0xE9);
static_assert(E == velk::Char(U'\u00E9') && E < velk::Char(U'\u00EA'));
static_assert(!velk::core::char_::from_u32(0xD800).is_some());
