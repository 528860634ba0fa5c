// One panic of text handling per case: slicing out of bounds, reversed or
// inside a character, and encoding into a buffer that is too small.
#include <string>

#include "core/src/char/char.h"
#include "core/src/str/pattern.h"
#include "core/src/str/str.h"
#include "tests/support/named_case.h"

namespace {

std::string ascii_300() { return std::string(300, 'a'); }

void out_of_bounds() {
  static const std::string s = ascii_300();
  (void)velk::Str(s.data(), s.size()).slice(0, 400);
}
void begin_out_of_bounds() { (void)velk::Str("abc").slice(5, 9); }
void reversed() { (void)velk::Str("abcdef").slice(4, 2); }
void inside_char() { (void)velk::Str("a\xC3\xA9").slice(0, 2); }
void inside_char_long() {
  // A 3-byte character straddles the 256-byte display limit.
  static const std::string s = std::string(255, 'x') + "\xE2\x82\xAC" + "yz";
  (void)velk::Str(s.data(), s.size()).slice(256, 258);
}
void encode_utf8_short() {
  velk::u8 buf[2];
  (void)velk::core::char_::encode_utf8_into(U'\u20AC',
                                            velk::Slice<velk::u8>(buf, 2));
}
void encode_utf16_short() {
  velk::u16 buf[1];
  (void)velk::core::char_::encode_utf16_into(U'\U0001F600',
                                             velk::Slice<velk::u16>(buf, 1));
}
// Positions one byte into what a searcher matched: the match itself ends on
// boundaries, the slice that misses them by one panics.
void inside_str_match() {
  const velk::Str h("x\xE2\x82\xACy");
  velk::core::str::pattern::StrSearcher s(h, "\xE2\x82\xAC");
  const auto m = s.next_match();
  (void)h.slice(m->start + 1, m->end);
}
void inside_char_match_back() {
  const velk::Str h("\xC3\xA9\xE2\x82\xAC\xC3\xA9");
  velk::core::str::pattern::CharSearcher s(h, velk::Char(U'\u00e9'));
  const auto m = s.next_match_back();
  (void)h.slice(0, m->end - 1);
}
void index_overflow() { velk::core::str::traits::str_index_overflow_fail(); }

const velk_test::NamedCase CASES[] = {
    {"out_of_bounds", out_of_bounds},
    {"begin_out_of_bounds", begin_out_of_bounds},
    {"reversed", reversed},
    {"inside_char", inside_char},
    {"inside_char_long", inside_char_long},
    {"encode_utf8_short", encode_utf8_short},
    {"encode_utf16_short", encode_utf16_short},
    {"inside_str_match", inside_str_match},
    {"inside_char_match_back", inside_char_match_back},
    {"index_overflow", index_overflow},
};

} // namespace

int main(int argc, char **argv) {
  return velk_test::run_named_case(argc, argv, CASES);
}
