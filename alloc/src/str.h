// Case conversion of whole strings into new owned strings.
//
//   String lower = alloc::str::to_lowercase("ὈΔΥΣΣΕΎΣ"); // "ὀδυσσεύς"
#pragma once

#include "alloc/src/string.h"
#include "core/src/macros/attributes.h"
#include "core/src/str/str.h"

namespace velk::alloc::str {

// The full lower case of every character. A capital sigma becomes the final
// form U+03C2 when, skipping case-ignorable characters, a cased character
// comes before it and none after it; otherwise U+03C3.
[[nodiscard]] VELK_EXPORT string::String to_lowercase(Str s);
// The full upper case of every character.
[[nodiscard]] VELK_EXPORT string::String to_uppercase(Str s);

} // namespace velk::alloc::str
