// Differential fuzzing of string padding and character counting: random
// option words and text through Formatter::pad, compared with a reference
// that decodes the text into scalar values, and the word-at-a-time counter
// compared with a byte loop.
//
// Input layout (missing bytes read as zero):
//   bytes 0-3   flags word (little-endian); an invalid fill becomes a space
//   bytes 4-5   width (kept below 4096), bytes 6-7 precision
//   bytes 8-    the text, any bytes
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/src/char/char.h"
#include "core/src/fmt/formatter.h"
#include "core/src/str/count.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/fmt_sink.h"

namespace {

namespace fmt = velk::core::fmt;
namespace flags = velk::core::fmt::flags;

using velk_test::StringSink;

using velk_fuzz::read_le;

// The scalar values of valid UTF-8 as (start, length) byte ranges, or false.
bool decode(const std::string &s, std::vector<std::pair<size_t, size_t>> &out) {
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<uint8_t>(s[i]);
    size_t n = b < 0x80   ? 1
               : b < 0xC2 ? 0
               : b < 0xE0 ? 2
               : b < 0xF0 ? 3
               : b < 0xF5 ? 4
                          : 0;
    if (n == 0 || i + n > s.size())
      return false;
    uint32_t v = n == 1   ? b
                 : n == 2 ? (b & 0x1Fu)
                 : n == 3 ? (b & 0x0Fu)
                          : (b & 7u);
    for (size_t k = 1; k < n; ++k) {
      auto c = static_cast<uint8_t>(s[i + k]);
      if ((c & 0xC0) != 0x80)
        return false;
      v = (v << 6) | (c & 0x3Fu);
    }
    const uint32_t min[] = {0, 0, 0x80, 0x800, 0x10000};
    if (v < min[n] || !velk::core::char_::is_scalar_value(v))
      return false;
    out.emplace_back(i, n);
    i += n;
  }
  return true;
}

std::string encode(uint32_t c) {
  uint8_t buf[4];
  size_t n = velk::core::char_::encode_utf8(
      velk::core::char_::from_u32_unchecked(c), buf);
  return std::string(reinterpret_cast<char *>(buf), n);
}

std::string reference_pad(const std::string &text,
                          const std::vector<std::pair<size_t, size_t>> &chars,
                          fmt::FormattingOptions o) {
  if ((o.flags & (flags::WIDTH | flags::PRECISION)) == 0)
    return text;
  size_t keep = chars.size();
  if ((o.flags & flags::PRECISION) != 0 && o.precision < keep)
    keep = o.precision;
  std::string kept = text.substr(
      0, keep == 0 ? 0 : chars[keep - 1].first + chars[keep - 1].second);
  if (keep >= o.width)
    return kept;
  size_t padding = o.width - keep;
  uint32_t align = (o.flags & flags::ALIGN_MASK) >> flags::ALIGN_SHIFT;
  size_t before = align == 1 ? padding : align == 2 ? padding / 2 : 0;
  std::string fill = encode(o.flags & flags::FILL_MASK);
  std::string out;
  for (size_t i = 0; i < before; ++i)
    out += fill;
  out += kept;
  for (size_t i = before; i < padding; ++i)
    out += fill;
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fmt::FormattingOptions o;
  o.flags = static_cast<uint32_t>(read_le(data, size, 0, 4));
  if (!velk::core::char_::is_scalar_value(o.flags & flags::FILL_MASK))
    o.flags = (o.flags & ~flags::FILL_MASK) | ' ';
  o.width = static_cast<uint16_t>(read_le(data, size, 4, 2) & 0x0FFF);
  o.precision = static_cast<uint16_t>(read_le(data, size, 6, 2));
  std::string text;
  if (size > 8)
    text.assign(reinterpret_cast<const char *>(data + 8), size - 8);
  velk::Str view(text.data(), text.size());

  size_t starts = 0;
  for (char c : text)
    if ((static_cast<uint8_t>(c) & 0xC0) != 0x80)
      ++starts;
  if (velk::core::str::count::do_count_chars(view) != starts)
    __builtin_trap();
  if (velk::core::str::count::char_count_general_case(view) != starts)
    __builtin_trap();

  StringSink sink;
  fmt::Formatter f(fmt::Write::from(sink), o);
  if (f.pad(view).is_err())
    __builtin_trap();

  std::vector<std::pair<size_t, size_t>> chars;
  if (decode(text, chars)) {
    if (sink.out != reference_pad(text, chars, o))
      __builtin_trap();
  } else if (sink.out.size() < text.size() &&
             (o.flags & flags::PRECISION) == 0) {
    // Without truncation, malformed text is still written whole.
    __builtin_trap();
  }
  return 0;
}
