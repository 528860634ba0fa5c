// Counting the characters (Unicode scalar values) of UTF-8 text.
#pragma once

#include "core/src/primitive.h"
#include "core/src/str/str.h"

namespace velk::core::str::count {

// Number of bytes of `s` that do not continue a character (bytes outside
// 0x80-0xBF): the character count of valid UTF-8. One byte at a time; for
// short text.
[[nodiscard]] usize char_count_general_case(Str s);

// The same count, eight bytes at a time; for text of 32 bytes or more.
[[nodiscard]] usize do_count_chars(Str s);

} // namespace velk::core::str::count
