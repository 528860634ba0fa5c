// Differential fuzzing of integer formatting: random integers of every width,
// every form and random option words, rendered through the formatting traits
// and `format_into`, compared with the reference renderer.
//
// Input layout (missing bytes read as zero):
//   byte 0      bits 0-3 the type (width class and signedness), bits 4-6 the
//               form, bit 7 keeps width and precision at full 16-bit range
//   bytes 1-4   flags word (little-endian)
//   bytes 5-6   width, bytes 7-8 precision
//   bytes 9-24  the value's bit pattern (little-endian)
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "core/src/fmt/formatter.h"
#include "core/src/fmt/num.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/fmt_sink.h"
#include "tests/support/int_reference.h"

namespace {

namespace fmt = velk::core::fmt;
namespace ref = velk_test::int_reference;
using ref::Form;
using U128 = unsigned __int128;

template <template <class> class Trait, class T>
std::string render(T value, fmt::FormattingOptions o) {
  std::optional<std::string> text = velk_test::try_render<Trait>(value, o);
  if (!text)
    __builtin_trap();
  return *text;
}

template <class T>
std::string render_form(T v, Form form, fmt::FormattingOptions o) {
  switch (form) {
  case Form::Display:
    return render<fmt::Display>(v, o);
  case Form::Debug:
    return render<fmt::Debug>(v, o);
  case Form::LowerHex:
    return render<fmt::LowerHex>(v, o);
  case Form::UpperHex:
    return render<fmt::UpperHex>(v, o);
  case Form::Octal:
    return render<fmt::Octal>(v, o);
  case Form::Binary:
    return render<fmt::Binary>(v, o);
  case Form::LowerExp:
    return render<fmt::LowerExp>(v, o);
  default:
    return render<fmt::UpperExp>(v, o);
  }
}

template <class T> void check(U128 bits, Form form, fmt::FormattingOptions o) {
  T v = static_cast<T>(bits);
  bool is_signed = static_cast<T>(-1) < static_cast<T>(0);
  ref::Value rv{bits, static_cast<int>(sizeof(T) * 8), is_signed};
  ref::Options ro{o.flags, o.width, o.precision};
  if (render_form(v, form, o) != ref::render(rv, form, ro))
    __builtin_trap();

  fmt::num::NumBuffer buf;
  velk::Str s = fmt::num::format_into(v, buf);
  std::string expected = ref::render(rv, Form::Display, ref::Options{});
  if (std::string(s.as_ptr(), s.len()) != expected)
    __builtin_trap();
  if (s.as_ptr() + s.len() !=
      reinterpret_cast<const char *>(buf.bytes) + fmt::num::NumBuffer::LEN)
    __builtin_trap();
}

using velk_fuzz::read_le;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  uint8_t head = size > 0 ? data[0] : 0;
  uint32_t flags = static_cast<uint32_t>(read_le(data, size, 1, 4));
  uint16_t width = static_cast<uint16_t>(read_le(data, size, 5, 2));
  uint16_t precision = static_cast<uint16_t>(read_le(data, size, 7, 2));
  U128 bits = (static_cast<U128>(read_le(data, size, 17, 8)) << 64) |
              read_le(data, size, 9, 8);

  // The formatter's contract: bit 31 set, the fill a scalar value, width and
  // precision 0 while their presence bit is clear.
  flags |= fmt::flags::ALWAYS_SET;
  uint32_t fill = flags & fmt::flags::FILL_MASK;
  if (!velk::core::char_::is_scalar_value(fill))
    flags = (flags & ~fmt::flags::FILL_MASK) | (fill % 0xD800);
  if ((head & 0x80) == 0) {
    // Keep most runs short; zero runs longer than a 64-byte chunk still occur.
    width %= 300;
    precision %= 300;
  }
  if ((flags & fmt::flags::WIDTH) == 0)
    width = 0;
  if ((flags & fmt::flags::PRECISION) == 0)
    precision = 0;
  fmt::FormattingOptions o;
  o.flags = flags;
  o.width = width;
  o.precision = precision;

  Form form = static_cast<Form>((head >> 4) & 7);
  switch (head & 0x0F) {
  case 0:
    check<unsigned char>(bits, form, o);
    break;
  case 1:
    check<signed char>(bits, form, o);
    break;
  case 2:
    check<unsigned short>(bits, form, o);
    break;
  case 3:
    check<short>(bits, form, o);
    break;
  case 4:
    check<unsigned>(bits, form, o);
    break;
  case 5:
    check<int>(bits, form, o);
    break;
  case 6:
    check<unsigned long>(bits, form, o);
    break;
  case 7:
    check<long>(bits, form, o);
    break;
  case 8:
    check<unsigned long long>(bits, form, o);
    break;
  case 9:
    check<long long>(bits, form, o);
    break;
  case 10:
  case 12:
  case 14:
    check<U128>(bits, form, o);
    break;
  default:
    check<__int128>(bits, form, o);
    break;
  }
  return 0;
}
