// `ByteStr`, a view of bytes that are usually but not always UTF-8, with the
// renderings that show them as text.
//
//   velk::format<"{}">(ByteStr(bytes));   // invalid sequences as U+FFFD
//   velk::format<"{:?}">(ByteStr(bytes)); // "a\xff\""
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/slice/slice.h"

namespace velk::core::bstr {

class ByteStr {
public:
  explicit constexpr ByteStr(Slice<const u8> b) : data(b) {}
  [[nodiscard]] constexpr Slice<const u8> as_bytes() const { return data; }

private:
  Slice<const u8> data;
};

} // namespace velk::core::bstr

namespace velk::core::fmt {

// Between double quotes: NUL as "\0", other ASCII through the ASCII escape,
// other characters through the debug escape with every option on, invalid
// bytes as "\x" and two lower-case hex digits.
template <> struct Debug<bstr::ByteStr> {
  VELK_EXPORT static Result fmt(const bstr::ByteStr &s, Formatter &f);
};
// The valid runs, each invalid sequence as one U+FFFD. Padded only with an
// explicit alignment; the length counts one per replacement.
template <> struct Display<bstr::ByteStr> {
  VELK_EXPORT static Result fmt(const bstr::ByteStr &s, Formatter &f);
};

} // namespace velk::core::fmt
