// The panic of Str's pointer constructor and the character count of Chars.
#include "core/src/str/str.h"

#include "core/src/panicking.h"
#include "core/src/str/count.h"

namespace velk::core::str {

void from_null_failed(const panic::Location &location) {
  panicking::panic("`Str` built from a null pointer", location);
}

// Below this length the byte loop beats the word-at-a-time counter.
static constexpr usize WORD_COUNT_THRESHOLD = 32;

usize Chars::count() const {
  Str s = Str::from_utf8_unchecked(rest());
  if (s.len() < WORD_COUNT_THRESHOLD)
    return count::char_count_general_case(s);
  return count::do_count_chars(s);
}

} // namespace velk::core::str
