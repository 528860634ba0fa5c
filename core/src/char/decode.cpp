// The text of DecodeUtf16Error.
#include "core/src/char/decode.h"

#include "core/src/fmt/format_args.h"

namespace velk::core::fmt {

// Writes the surrogate as bare lower-case hex, so code 0xD800 reads "unpaired surrogate found:
// d800".
Result Display<char_::DecodeUtf16Error>::fmt(const char_::DecodeUtf16Error &e,
                                             Formatter &f) {
  return velk::write<"unpaired surrogate found: {:x}">(f, e.code);
}

} // namespace velk::core::fmt
