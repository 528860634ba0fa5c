// The panic messages of string slicing and character encoding, from child
// programs; some slice one byte off the positions the searchers report.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/panic_report.h"

namespace {

// The two long messages quote a shortened text before `[...]`. A256 gives the full 256 letters.
// X255 stops one short because the three-byte character at bytes 255..258 straddles byte 256, so
// the quote ends at the boundary before it.
const std::string A256(256, 'a');
const std::string X255(255, 'x');

const std::string OUT_OF_BOUNDS =
    "byte index 400 is out of bounds of `" + A256 + "`[...]";
const std::string INSIDE_LONG =
    "byte index 256 is not a char boundary; it is inside '\xE2\x82\xAC' "
    "(bytes 255..258) of `" +
    X255 + "`[...]";

// The table stores c_str() pointers into OUT_OF_BOUNDS and INSIDE_LONG. Both must stay defined
// above it, because objects at namespace scope are initialised in order of definition, and must
// not be modified while the table is in use.
const velk_test::PanicCase CASES[] = {
    {"out_of_bounds", OUT_OF_BOUNDS.c_str()},
    {"begin_out_of_bounds", "byte index 5 is out of bounds of `abc`"},
    {"reversed", "begin <= end (4 <= 2) when slicing `abcdef`"},
    {"inside_char", "byte index 2 is not a char boundary; it is inside "
                    "'\xC3\xA9' (bytes 1..3) of `a\xC3\xA9`"},
    {"inside_char_long", INSIDE_LONG.c_str()},
    {"encode_utf8_short",
     "encode_utf8: need 3 bytes to encode U+20AC but buffer has just 2"},
    {"encode_utf16_short",
     "encode_utf16: need 2 bytes to encode U+1F600 but buffer has just 1"},
    {"inside_str_match", "byte index 2 is not a char boundary; it is inside "
                         "'\xE2\x82\xAC' (bytes 1..4) of `x\xE2\x82\xACy`"},
    {"inside_char_match_back",
     "byte index 6 is not a char boundary; it is inside '\xC3\xA9' (bytes "
     "5..7) of `\xC3\xA9\xE2\x82\xAC\xC3\xA9`"},
    {"index_overflow", "attempted to index str up to maximum usize"},
};

TEST(TextPanics, SlicingAndEncodingFailures) {
  velk_test::expect_each_run_panics("core_str_text_panics", CASES);
}

} // namespace
