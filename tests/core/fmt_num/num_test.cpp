// Integer formatting through the formatting traits: every type and radix
// against std::to_chars and a reference renderer, the exponent forms, the
// debug-hex flags and padding.
#include "core/src/fmt/num.h"

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/fmt_render.h"
#include "tests/support/int_reference.h"

namespace {

namespace fmt = velk::core::fmt;
namespace flags = velk::core::fmt::flags;
namespace ref = velk_test::int_reference;
using ref::Form;
using velk_test::options;
using velk_test::render;
using U128 = unsigned __int128;
using I128 = __int128;

constexpr uint32_t DEFAULT = flags::DEFAULT;

static_assert(fmt::num::Integer<velk::usize> && fmt::num::Integer<velk::isize>);
static_assert(fmt::num::Integer<long long> &&
              fmt::num::Integer<unsigned long long>);
static_assert(fmt::num::Integer<velk::u8> && fmt::num::Integer<velk::i8>);
// Text units and truth values are not integers here.
static_assert(!fmt::num::Integer<char> && !fmt::num::Integer<bool> &&
              !fmt::num::Integer<char32_t> && !fmt::num::Integer<wchar_t> &&
              !fmt::num::Integer<char8_t> && !fmt::num::Integer<char16_t>);

// True when the call compiles, so the assertions below check at build time that a type without
// hexadecimal formatting is rejected by overload or constraint and not by a failure at run time.
template <class T>
concept HasLowerHex = requires(const T &v, fmt::Formatter &f) {
  fmt::LowerHex<T>::fmt(v, f);
};
static_assert(HasLowerHex<int> && HasLowerHex<U128> && !HasLowerHex<char> &&
              !HasLowerHex<bool>);

// `I128` is named explicitly because `std::is_signed_v` may be false for `__int128` when the
// compiler runs in strict standard mode.
template <class T> constexpr bool is_signed_int() {
  return std::is_same_v<T, I128> || std::is_signed_v<T>;
}

// A signed value is sign-extended to 128 bits first, so -1 as a `signed char` becomes a pattern of
// all ones. The width travels with it because the pattern alone no longer tells how many of those
// bits belong to `T`.
template <class T> ref::Value as_value(T v) {
  U128 pattern;
  if constexpr (is_signed_int<T>())
    pattern = static_cast<U128>(static_cast<I128>(v));
  else
    pattern = static_cast<U128>(v);
  return ref::Value{pattern, static_cast<int>(sizeof(T) * 8),
                    is_signed_int<T>()};
}

// The expected text of `v` in `form` with default options: std::to_chars up
// to 64 bits, the reference renderer for 128-bit values.
template <class T> std::string oracle(T v, Form form) {
  // The branch has to be `if constexpr`: the other one uses `std::make_unsigned_t` and
  // `std::to_chars`, which need not accept 128-bit types.
  if constexpr (sizeof(T) == 16) {
    return ref::render(as_value(v), form, ref::Options{});
  } else {
    using Bits = std::make_unsigned_t<T>;
    // The longest text is a 64-bit value in binary, 64 characters, so `to_chars` cannot run out of
    // room.
    char buf[80];
    std::to_chars_result r{};
    switch (form) {
    case Form::Display:
      r = std::to_chars(buf, buf + sizeof(buf), v);
      break;
    case Form::LowerHex:
    case Form::UpperHex:
      // The cast to the unsigned type makes the oracle print the bit pattern. Given a signed -1,
      // `to_chars` would write "-1" in base 16, while the formatter is expected to write "ff" for
      // eight bits.
      r = std::to_chars(buf, buf + sizeof(buf), static_cast<Bits>(v), 16);
      break;
    case Form::Octal:
      r = std::to_chars(buf, buf + sizeof(buf), static_cast<Bits>(v), 8);
      break;
    // Everything not listed is rendered as binary, so this function is meaningful only for the
    // forms in `RADIX_FORMS`.
    default:
      r = std::to_chars(buf, buf + sizeof(buf), static_cast<Bits>(v), 2);
      break;
    }
    std::string s(buf, r.ptr);
    // `to_chars` produces lower-case hexadecimal letters only, so the upper-case form is derived
    // from its output.
    if (form == Form::UpperHex)
      for (char &c : s)
        c = static_cast<char>(std::toupper(c));
    return s;
  }
}

// Picks the trait from a runtime value so that one loop can cover all the radixes. As in `oracle`,
// the default is binary, and the two switches have to agree.
template <class T> std::string render_form(T v, Form form) {
  switch (form) {
  case Form::Display:
    return render<fmt::Display>(v);
  case Form::LowerHex:
    return render<fmt::LowerHex>(v);
  case Form::UpperHex:
    return render<fmt::UpperHex>(v);
  case Form::Octal:
    return render<fmt::Octal>(v);
  default:
    return render<fmt::Binary>(v);
  }
}

// The 128-bit limits are spelled out because `std::numeric_limits` may lack a specialisation for
// them, in which case it would silently return 0. Shifting the all-ones pattern right by one gives
// 2^127 - 1.
template <class T> T max_of() {
  if constexpr (std::is_same_v<T, U128>)
    return ~static_cast<U128>(0);
  else if constexpr (std::is_same_v<T, I128>)
    return static_cast<I128>(~static_cast<U128>(0) >> 1);
  else
    return std::numeric_limits<T>::max();
}
// The signed minimum is reached from the maximum, -(2^127 - 1) - 1, so no intermediate step
// overflows.
template <class T> T min_of() {
  if constexpr (std::is_same_v<T, U128>)
    return 0;
  else if constexpr (std::is_same_v<T, I128>)
    return -max_of<I128>() - 1;
  else
    return std::numeric_limits<T>::min();
}

// The values where renderings change length or wrap: the ends of the range,
// 0 and -1, powers of ten and of two and their neighbours.
template <class T> std::vector<T> interesting_values() {
  // Arithmetic on types narrower than `int` is promoted to `int`, hence the casts back to `T`,
  // which the braced list needs to avoid a narrowing error.
  std::vector<T> out = {min_of<T>(),       static_cast<T>(min_of<T>() + 1),
                        max_of<T>(),       static_cast<T>(max_of<T>() - 1),
                        static_cast<T>(0), static_cast<T>(1)};
  if constexpr (is_signed_int<T>())
    out.push_back(static_cast<T>(-1));
  U128 max = static_cast<U128>(max_of<T>());
  // The loop has no condition of its own; the check at the end of the body stops it before `p` can
  // pass the maximum of `T`.
  for (U128 p = 10;; p *= 10) {
    for (U128 q : {p - 1, p, p + 1}) {
      if (q > max)
        continue;
      out.push_back(static_cast<T>(q));
      // `q` is at most the maximum of `T`, so its negation is representable and no signed overflow
      // occurs.
      if constexpr (is_signed_int<T>())
        out.push_back(static_cast<T>(-static_cast<T>(q)));
    }
    // Comparing with `max / 10` avoids computing `p * 10` first, which could wrap for `U128`. For
    // `signed char` the maximum is 127: 10 is not above 12, so 100 is tried, and 100 is above 12,
    // so the loop ends.
    if (p > max / 10)
      break;
  }
  // For a signed type the top bit wraps to the minimum: bit 7 turns into -128 for `signed char`,
  // and `p - 1` is then 127.
  for (int bit = 1; bit < static_cast<int>(sizeof(T) * 8); ++bit) {
    U128 p = static_cast<U128>(1) << bit;
    out.push_back(static_cast<T>(p));
    out.push_back(static_cast<T>(p - 1));
  }
  return out;
}

constexpr Form RADIX_FORMS[] = {Form::Display, Form::LowerHex, Form::UpperHex,
                                Form::Octal, Form::Binary};

// The instances are named `IntegerFormatting/0` and so on, which lets the plain tests below reuse
// the suite name. `long` and `long long` both appear in the list because they are distinct types
// even where they have the same width.
template <class T> class IntegerFormatting : public testing::Test {};
using AllIntegers =
    testing::Types<signed char, short, int, long, long long, I128,
                   unsigned char, unsigned short, unsigned, unsigned long,
                   unsigned long long, U128>;
TYPED_TEST_SUITE(IntegerFormatting, AllIntegers);

TYPED_TEST(IntegerFormatting, EdgeValuesMatchOracleInEveryRadix) {
  for (TypeParam v : interesting_values<TypeParam>()) {
    for (Form form : RADIX_FORMS) {
      // The trace is written with the oracle and not with the formatter under test, so a failure
      // still names the right value.
      SCOPED_TRACE(testing::Message() << "value " << oracle(v, Form::Display)
                                      << " form " << static_cast<int>(form));
      EXPECT_EQ(render_form(v, form), oracle(v, form));
    }
  }
}

TYPED_TEST(IntegerFormatting, RandomValuesMatchOracleInEveryRadix) {
  // The seed is fixed, so a failing value comes back on the next run.
  const uint64_t seed = 0x6e756d2d666d74;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  for (int i = 0; i < 2000; ++i) {
    U128 bits = (static_cast<U128>(rng()) << 64) | rng();
    // A random shift spreads the values over every digit count.
    bits >>= rng() % 128;
    // Narrowing keeps the low bits, so signed types receive negative values too whenever their top
    // bit is set.
    TypeParam v = static_cast<TypeParam>(bits);
    for (Form form : RADIX_FORMS) {
      SCOPED_TRACE(testing::Message() << "value " << oracle(v, Form::Display)
                                      << " form " << static_cast<int>(form));
      // ASSERT stops at the first mismatch, because one broken digit path would otherwise fail
      // thousands of times.
      ASSERT_EQ(render_form(v, form), oracle(v, form));
    }
  }
}

struct TextCase {
  std::string expected;
  std::string actual;
};

TEST(IntegerFormatting, ExtremesPrintFullMagnitude) {
  // The decimal core splits 128-bit values by 10^16, so the cases below sit on both sides of 10^16
  // and 10^32, where another group starts. 10^32 + 10^16 + 1 also shows that the lower groups keep
  // their leading zeros: 1, then 0000000000000001 twice.
  constexpr U128 TEN_16 = 10'000'000'000'000'000ull;
  const TextCase cases[] = {
      {"-128", render<fmt::Display>(static_cast<signed char>(-128))},
      {"-32768", render<fmt::Display>(static_cast<short>(-32768))},
      {"-2147483648", render<fmt::Display>(min_of<int>())},
      {"-9223372036854775808", render<fmt::Display>(min_of<long>())},
      {"-9223372036854775808", render<fmt::Display>(min_of<long long>())},
      {"-170141183460469231731687303715884105728",
       render<fmt::Display>(min_of<I128>())},
      {"170141183460469231731687303715884105727",
       render<fmt::Display>(max_of<I128>())},
      {"340282366920938463463374607431768211455",
       render<fmt::Display>(max_of<U128>())},
      {"18446744073709551615", render<fmt::Display>(max_of<unsigned long>())},
      {"9999999999999999", render<fmt::Display>(TEN_16 - 1)},
      {"10000000000000000", render<fmt::Display>(TEN_16)},
      {"10000000000000001", render<fmt::Display>(TEN_16 + 1)},
      {"-10000000000000001",
       render<fmt::Display>(-static_cast<I128>(TEN_16 + 1))},
      {"99999999999999999999999999999999",
       render<fmt::Display>(TEN_16 * TEN_16 - 1)},
      {"100000000000000000000000000000000",
       render<fmt::Display>(TEN_16 * TEN_16)},
      {"100000000000000010000000000000001",
       render<fmt::Display>(TEN_16 * TEN_16 + TEN_16 + 1)},
      {"ffffffffffffffffffffffffffffffff",
       render<fmt::LowerHex>(max_of<U128>())},
      {"80000000000000000000000000000000",
       render<fmt::LowerHex>(min_of<I128>())},
      {"3777777777777777777777777777777777777777777",
       render<fmt::Octal>(max_of<U128>())},
      {"1" + std::string(127, '0'), render<fmt::Binary>(min_of<I128>())},
      {std::string(128, '1'), render<fmt::Binary>(max_of<U128>())},
      {"ffffffff", render<fmt::LowerHex>(-1)},
      {"0", render<fmt::Display>(0)},
      {"0", render<fmt::LowerHex>(static_cast<U128>(0))},
      {"0", render<fmt::UpperHex>(0L)},
      {"0", render<fmt::Octal>(static_cast<short>(0))},
      {"0", render<fmt::Binary>(static_cast<unsigned char>(0))},
  };
  for (const TextCase &c : cases)
    EXPECT_EQ(c.actual, c.expected);
}

// One row of the option table. `width` and `precision` are meant to count only when the matching
// bit is set in `flags`, so a row can leave them at 0 without asking for a zero precision.
struct OptionCase {
  const char *name;
  Form form;
  int64_t value; // as an 8-bit signed value for the radix forms
  uint32_t flags;
  uint16_t width;
  uint16_t precision;
  const char *expected;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `OptionCase`. Without it a failure would dump the raw bytes of the struct.
void PrintTo(const OptionCase &c, std::ostream *os) { *os << c.name; }

std::string render_i8_or_int(const OptionCase &c) {
  fmt::FormattingOptions o = options(c.flags, c.width, c.precision);
  // The radix and debug forms use the 8-bit value, where -16 is the pattern 0xF0. Display and the
  // exponent forms use the `int`, because their rows hold values such as 2147483647 that do not
  // fit in eight bits.
  signed char small = static_cast<signed char>(c.value);
  int wide = static_cast<int>(c.value);
  switch (c.form) {
  case Form::LowerHex:
    return render<fmt::LowerHex>(small, o);
  case Form::UpperHex:
    return render<fmt::UpperHex>(small, o);
  case Form::Octal:
    return render<fmt::Octal>(small, o);
  case Form::Binary:
    return render<fmt::Binary>(small, o);
  case Form::Debug:
    return render<fmt::Debug>(small, o);
  case Form::LowerExp:
    return render<fmt::LowerExp>(wide, o);
  case Form::UpperExp:
    return render<fmt::UpperExp>(wide, o);
  default:
    return render<fmt::Display>(wide, o);
  }
}

constexpr uint32_t ALT = flags::ALTERNATE;
constexpr uint32_t PLUS = flags::SIGN_PLUS;
constexpr uint32_t ZERO = flags::SIGN_AWARE_ZERO_PAD;
constexpr uint32_t W = flags::WIDTH;
// The bit separates an explicit precision of 0 from no precision: 1234 in exponent form gives
// "1e3" with it and "1.234e3" without.
constexpr uint32_t P = flags::PRECISION;
constexpr uint32_t LOWER = flags::DEBUG_LOWER_HEX;
constexpr uint32_t UPPER = flags::DEBUG_UPPER_HEX;
// The old alignment is cleared before the new one is set. A plain OR would merge the two bit
// patterns into a third alignment.
constexpr uint32_t with_align(uint32_t f, uint32_t align) {
  return (f & ~flags::ALIGN_MASK) | align;
}
// The fill character is stored as a code point inside the flag word, so the field is cleared first
// here as well.
constexpr uint32_t with_fill(uint32_t f, char32_t c) {
  return (f & ~flags::FILL_MASK) | static_cast<uint32_t>(c);
}

// Some rows traced: centring "-1" in five columns leaves three fill characters, one before and two
// after, giving ".-1..". With precision 2, 1235 and 1245 both become 1.24e3, since the dropped 5
// is a tie and 4 is the even neighbour, while 12451 is above half and gives 1.25e4. 9999 rounds up
// through every nine, so the digits become 1.00 and the exponent grows to 4. For -5 with precision
// 3 and width 10, two zeros go between the sign and "5.000e0".
const OptionCase OPTION_CASES[] = {
    // Minus one as an 8-bit value is its bit pattern.
    {"i8_lower_hex", Form::LowerHex, -1, DEFAULT, 0, 0, "ff"},
    {"i8_lower_hex_alt", Form::LowerHex, -1, DEFAULT | ALT, 0, 0, "0xff"},
    {"i8_upper_hex_alt", Form::UpperHex, -1, DEFAULT | ALT, 0, 0, "0xFF"},
    {"i8_binary", Form::Binary, -1, DEFAULT, 0, 0, "11111111"},
    {"i8_binary_alt", Form::Binary, -1, DEFAULT | ALT, 0, 0, "0b11111111"},
    {"i8_octal_alt", Form::Octal, -1, DEFAULT | ALT, 0, 0, "0o377"},
    {"i8_min_octal", Form::Octal, -128, DEFAULT, 0, 0, "200"},
    {"hex_plus", Form::LowerHex, 15, DEFAULT | PLUS, 0, 0, "+f"},
    {"hex_negative_is_never_signed", Form::LowerHex, -16, DEFAULT | PLUS, 0, 0,
     "+f0"},
    // Debug: lower-case hexadecimal wins over upper-case.
    {"debug_plain", Form::Debug, -1, DEFAULT, 0, 0, "-1"},
    {"debug_lower", Form::Debug, -1, DEFAULT | LOWER, 0, 0, "ff"},
    {"debug_upper", Form::Debug, -6, DEFAULT | UPPER, 0, 0, "FA"},
    {"debug_both", Form::Debug, -6, DEFAULT | LOWER | UPPER, 0, 0, "fa"},
    {"debug_upper_alt_width", Form::Debug, 10, DEFAULT | UPPER | ALT | W, 6, 0,
     "   0xA"},
    {"debug_lower_zero_pad", Form::Debug, 10, DEFAULT | LOWER | ALT | ZERO | W,
     6, 0, "0x000a"},
    {"debug_decimal_plus", Form::Debug, 7, DEFAULT | PLUS, 0, 0, "+7"},
    // Sign, width, fill, alignment and zero padding.
    {"plus", Form::Display, 5, DEFAULT | PLUS, 0, 0, "+5"},
    {"plus_zero_pad", Form::Display, 5, DEFAULT | PLUS | ZERO | W, 5, 0,
     "+0005"},
    {"negative_zero_pad", Form::Display, -5, DEFAULT | ZERO | W, 5, 0, "-0005"},
    {"hex_alt_zero_pad", Form::LowerHex, 127, DEFAULT | ALT | ZERO | W, 6, 0,
     "0x007f"},
    {"zero_pad_overrides_left", Form::Display, 7,
     with_align(DEFAULT, flags::ALIGN_LEFT) | ZERO | W, 5, 0, "00007"},
    {"zero_pad_overrides_fill", Form::Display, 7,
     with_fill(DEFAULT, U'*') | ZERO | W, 3, 0, "007"},
    {"fill_right", Form::Display, 7,
     with_fill(with_align(DEFAULT, flags::ALIGN_RIGHT), U'*') | W, 4, 0,
     "***7"},
    {"default_right", Form::Display, 12, DEFAULT | W, 5, 0, "   12"},
    {"left", Form::Display, -12, with_align(DEFAULT, flags::ALIGN_LEFT) | W, 5,
     0, "-12  "},
    {"centre_odd_after", Form::Display, -1,
     with_fill(with_align(DEFAULT, flags::ALIGN_CENTER), U'.') | W, 5, 0,
     ".-1.."},
    {"wide_fill", Form::Display, 7, with_fill(DEFAULT, U'é') | W, 3, 0, "éé7"},
    {"width_below_length", Form::Display, -12345, DEFAULT | ZERO | W, 3, 0,
     "-12345"},
    {"prefix_counts_toward_width", Form::Binary, 5,
     with_fill(with_align(DEFAULT, flags::ALIGN_LEFT), U'-') | ALT | W, 8, 0,
     "0b101---"},
    {"precision_ignored_by_integers", Form::Display, 42, DEFAULT | P, 0, 5,
     "42"},
    // Exponent forms.
    {"exp_zero", Form::LowerExp, 0, DEFAULT, 0, 0, "0e0"},
    {"exp_zero_precision", Form::LowerExp, 0, DEFAULT | P, 0, 2, "0.00e0"},
    {"exp_trailing_zeros_dropped", Form::LowerExp, 1200, DEFAULT, 0, 0,
     "1.2e3"},
    {"exp_all_digits", Form::LowerExp, 1234, DEFAULT, 0, 0, "1.234e3"},
    {"exp_one_digit", Form::LowerExp, 7, DEFAULT, 0, 0, "7e0"},
    {"exp_power_of_ten", Form::LowerExp, 1000000, DEFAULT, 0, 0, "1e6"},
    {"exp_precision_0", Form::LowerExp, 1234, DEFAULT | P, 0, 0, "1e3"},
    {"exp_precision_keeps_zeros", Form::LowerExp, 1200, DEFAULT | P, 0, 3,
     "1.200e3"},
    {"exp_precision_adds_zeros", Form::LowerExp, 5, DEFAULT | P, 0, 3,
     "5.000e0"},
    {"exp_precision_adds_some_zeros", Form::LowerExp, 1234, DEFAULT | P, 0, 5,
     "1.23400e3"},
    {"exp_upper", Form::UpperExp, 1200, DEFAULT, 0, 0, "1.2E3"},
    {"exp_upper_precision", Form::UpperExp, 5, DEFAULT | P, 0, 1, "5.0E0"},
    {"exp_negative", Form::LowerExp, -1200, DEFAULT, 0, 0, "-1.2e3"},
    {"exp_plus", Form::LowerExp, 1200, DEFAULT | PLUS, 0, 0, "+1.2e3"},
    {"exp_nine_fraction_digits", Form::LowerExp, 2147483647, DEFAULT, 0, 0,
     "2.147483647e9"},
    {"exp_ten_digit_power", Form::LowerExp, -2000000000, DEFAULT, 0, 0, "-2e9"},
    // Rounding of dropped digits: half to even.
    {"exp_round_up", Form::LowerExp, 1255, DEFAULT | P, 0, 2, "1.26e3"},
    {"exp_tie_to_even_down", Form::LowerExp, 1245, DEFAULT | P, 0, 2, "1.24e3"},
    {"exp_tie_to_even_up", Form::LowerExp, 1235, DEFAULT | P, 0, 2, "1.24e3"},
    {"exp_below_half", Form::LowerExp, 12449, DEFAULT | P, 0, 2, "1.24e4"},
    {"exp_above_half", Form::LowerExp, 12451, DEFAULT | P, 0, 2, "1.25e4"},
    {"exp_tie_with_zeros", Form::LowerExp, 12450, DEFAULT | P, 0, 2, "1.24e4"},
    {"exp_tie_precision_0_even", Form::LowerExp, 25, DEFAULT | P, 0, 0, "2e1"},
    {"exp_tie_precision_0_odd", Form::LowerExp, 35, DEFAULT | P, 0, 0, "4e1"},
    {"exp_carry_to_next_power", Form::LowerExp, 9999, DEFAULT | P, 0, 2,
     "1.00e4"},
    {"exp_tie_carry", Form::LowerExp, 95, DEFAULT | P, 0, 0, "1e2"},
    {"exp_carry_inner", Form::LowerExp, 1996, DEFAULT | P, 0, 2, "2.00e3"},
    {"exp_negative_rounding", Form::LowerExp, -1255, DEFAULT | P, 0, 2,
     "-1.26e3"},
    // Exponent forms with added zeros take the parts path.
    {"parts_width", Form::LowerExp, 5, DEFAULT | P | W, 0, 3, "5.000e0"},
    {"parts_right", Form::LowerExp, 5, DEFAULT | P | W, 10, 3, "   5.000e0"},
    {"parts_negative_zero_pad", Form::LowerExp, -5, DEFAULT | P | W | ZERO, 10,
     3, "-005.000e0"},
    {"parts_plus_zero_pad", Form::LowerExp, 5, DEFAULT | P | W | ZERO | PLUS,
     10, 3, "+005.000e0"},
    {"parts_plus", Form::LowerExp, 5, DEFAULT | P | PLUS, 0, 3, "+5.000e0"},
    {"parts_negative", Form::LowerExp, -5, DEFAULT | P, 0, 3, "-5.000e0"},
    {"parts_left_fill", Form::LowerExp, 5,
     with_fill(with_align(DEFAULT, flags::ALIGN_LEFT), U'*') | P | W, 9, 3,
     "5.000e0**"},
    {"parts_centre", Form::UpperExp, -5,
     with_align(DEFAULT, flags::ALIGN_CENTER) | P | W, 11, 3, " -5.000E0  "},
    {"parts_narrow_width", Form::LowerExp, -5, DEFAULT | P | W | ZERO, 2, 3,
     "-5.000e0"},
    {"integral_exp_zero_pad", Form::LowerExp, -1200, DEFAULT | W | ZERO, 8, 0,
     "-001.2e3"},
};

class IntegerOptions : public testing::TestWithParam<OptionCase> {};

// Each row runs as a test of its own, so one failing row does not hide the others.
TEST_P(IntegerOptions, RendersExpectedText) {
  const OptionCase &c = GetParam();
  EXPECT_EQ(render_i8_or_int(c), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, IntegerOptions, testing::ValuesIn(OPTION_CASES),
                         [](const testing::TestParamInfo<OptionCase> &info) {
                           // The row name becomes part of the test name, so it has to be unique in
                           // the table and use only letters, digits and underscores.
                           return std::string(info.param.name);
                         });

TEST(IntegerExp, WidestValues) {
  // 17 nines followed by 15 zeros is just below 10^32. With precision 1 the kept 9.9 rounds up and
  // carries out of the leading digit, so the result is 1.0e32 and not 10.0e31. The 128-bit maximum
  // has 38 fraction digits, so precision 41 adds three zeros.
  const TextCase cases[] = {
      {"1.8446744073709551615e19", render<fmt::LowerExp>(max_of<uint64_t>())},
      {"-9.223372036854775808e18", render<fmt::LowerExp>(min_of<int64_t>())},
      {"-1.28e2", render<fmt::LowerExp>(static_cast<signed char>(-128))},
      {"2.55E2", render<fmt::UpperExp>(static_cast<unsigned char>(255))},
      {"3.40282366920938463463374607431768211455e38",
       render<fmt::LowerExp>(max_of<U128>())},
      {"-1.70141183460469231731687303715884105728e38",
       render<fmt::LowerExp>(min_of<I128>())},
      {"3e38",
       render<fmt::LowerExp>(max_of<U128>(), options(DEFAULT | P, 0, 0))},
      // A tie with an odd last kept digit rounds up.
      {"3.4028236692093846346337460743176821146e38",
       render<fmt::LowerExp>(max_of<U128>(), options(DEFAULT | P, 0, 37))},
      {"1.0e32",
       render<fmt::LowerExp>(static_cast<U128>(99'999'999'999'999'999ull) *
                                 1'000'000'000'000'000ull,
                             options(DEFAULT | P, 0, 1))},
      {"3.40282366920938463463374607431768211455000e38",
       render<fmt::LowerExp>(max_of<U128>(), options(DEFAULT | P, 0, 41))},
      {"1.844674407370955e19",
       render<fmt::LowerExp>(max_of<uint64_t>(), options(DEFAULT | P, 0, 15))},
  };
  for (const TextCase &c : cases)
    EXPECT_EQ(c.actual, c.expected);
}

TEST(IntegerExp, LargePrecisionWritesEveryZero) {
  // 65535 is the largest width a 16-bit field holds. The digits supply one of the 65000 fraction
  // places, so 64999 zeros must be added.
  std::string out =
      render<fmt::LowerExp>(12, options(DEFAULT | P | W | ZERO, 65535, 65000));
  ASSERT_EQ(out.size(), 65535u);
  std::string body = "1.2" + std::string(64999, '0') + "e1";
  // The body is 3 + 64999 + 2 = 65004 characters, which leaves 531 zeros of padding in front.
  EXPECT_EQ(out, std::string(65535 - body.size(), '0') + body);
}

// Random values, forms and options against the reference renderer.
TEST(IntegerFormatting, RandomOptionsMatchReference) {
  const uint64_t seed = 20261220;
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937_64 rng(seed);
  // The fills take one to four bytes in UTF-8, so padding that counts bytes instead of characters
  // gives a wrong width.
  const char32_t fills[] = {U' ', U'*', U'0', U'é', U'\u20AC', U'\U0001F600'};
  const Form forms[] = {Form::Display,  Form::Debug,   Form::LowerHex,
                        Form::UpperHex, Form::Octal,   Form::Binary,
                        Form::LowerExp, Form::UpperExp};
  for (int i = 0; i < 20000; ++i) {
    int width_class = static_cast<int>(rng() % 5); // 8, 16, 32, 64, 128 bits
    bool is_signed = rng() & 1;
    U128 bits = ((static_cast<U128>(rng()) << 64) | rng()) >> (rng() % 128);
    Form form = forms[rng() % 8];
    uint64_t r = rng();
    // The fill and the alignment come from different parts of one draw. All four values of the
    // two-bit alignment field occur, including the one that none of the named left, right and
    // centre alignments uses.
    uint32_t f = flags::ALWAYS_SET | static_cast<uint32_t>(fills[r % 6]) |
                 (static_cast<uint32_t>((r >> 3) & 3) << flags::ALIGN_SHIFT);
    // Each option is drawn on its own, so combinations such as both debug-hex flags or zero
    // padding with an explicit alignment also come up.
    for (uint32_t bit : {PLUS, ALT, ZERO, LOWER, UPPER})
      if (rng() % 3 == 0)
        f |= bit;
    uint16_t width = 0, precision = 0;
    // Without the flag the field stays 0. Widths up to 47 fall both below and above the text
    // length, since binary text can have 128 digits.
    if (rng() % 2 == 0) {
      f |= W;
      width = static_cast<uint16_t>(rng() % 48);
    }
    if (rng() % 2 == 0) {
      f |= P;
      // Precision reaches 44, beyond the 38 fraction digits of the widest value, so both rounding
      // and added zeros are exercised.
      precision = static_cast<uint16_t>(rng() % 45);
    }
    fmt::FormattingOptions o = options(f, width, precision);
    // The reference gets the same flags, width and precision as the formatter, so both sides
    // interpret one request.
    ref::Options ro{f, width, precision};
    int nbits = 8 << width_class;
    // The pattern is passed untruncated, as is the width, while the formatter receives the value
    // already cast to its type. The two agree only if the reference ignores bits above `nbits`.
    ref::Value v{bits, nbits, is_signed};
    SCOPED_TRACE(testing::Message()
                 << "iteration " << i << " bits " << nbits << " signed "
                 << is_signed << " form " << static_cast<int>(form) << " flags "
                 << std::hex << f << std::dec << " width " << width
                 << " precision " << precision << " pattern "
                 << ref::in_base(bits, 16, false));
    std::string actual;
    // A generic lambda, so each integer type chosen below instantiates its own set of trait calls
    // with the same options.
    auto run = [&](auto value) {
      switch (form) {
      case Form::Display:
        return render<fmt::Display>(value, o);
      case Form::Debug:
        return render<fmt::Debug>(value, o);
      case Form::LowerHex:
        return render<fmt::LowerHex>(value, o);
      case Form::UpperHex:
        return render<fmt::UpperHex>(value, o);
      case Form::Octal:
        return render<fmt::Octal>(value, o);
      case Form::Binary:
        return render<fmt::Binary>(value, o);
      case Form::LowerExp:
        return render<fmt::LowerExp>(value, o);
      default:
        return render<fmt::UpperExp>(value, o);
      }
    };
    // The width class and the sign are folded into one number, even for unsigned and odd for
    // signed: class 2 with a sign gives 5, the `int32_t` case. The default is 9, the signed
    // 128-bit type.
    switch (width_class * 2 + (is_signed ? 1 : 0)) {
    case 0:
      actual = run(static_cast<uint8_t>(bits));
      break;
    case 1:
      actual = run(static_cast<int8_t>(bits));
      break;
    case 2:
      actual = run(static_cast<uint16_t>(bits));
      break;
    case 3:
      actual = run(static_cast<int16_t>(bits));
      break;
    case 4:
      actual = run(static_cast<uint32_t>(bits));
      break;
    case 5:
      actual = run(static_cast<int32_t>(bits));
      break;
    case 6:
      actual = run(static_cast<uint64_t>(bits));
      break;
    case 7:
      actual = run(static_cast<int64_t>(bits));
      break;
    case 8:
      actual = run(bits);
      break;
    default:
      actual = run(static_cast<I128>(bits));
      break;
    }
    ASSERT_EQ(actual, ref::render(v, form, ro));
  }
}

using velk_test::FailingSink;

// Whichever write fails, the error reaches the caller, and success is
// reported only when everything was written.
TEST(IntegerFormatting, SinkErrorIsPassedOn) {
  using RunFn = fmt::Result (*)(fmt::Formatter &);
  // `run` is a plain function pointer, which the lambdas can fill because they capture nothing.
  // `full` is the complete text expected when no write fails.
  struct Case {
    const char *name;
    fmt::FormattingOptions opts;
    RunFn run;
    const char *full;
  };
  // The cases reach different write sequences: fill before, fill on both sides, a sign with zero
  // padding, and exponent text with added zeros padded on either side. The last one has no padding
  // at all.
  const Case cases[] = {
      {"display_fill", options(DEFAULT | W, 6),
       [](fmt::Formatter &f) { return fmt::Display<int>::fmt(-42, f); },
       "   -42"},
      {"hex_alt_centre",
       options(with_align(DEFAULT, flags::ALIGN_CENTER) | ALT | W, 8),
       [](fmt::Formatter &f) { return fmt::LowerHex<unsigned>::fmt(42u, f); },
       "  0x2a  "},
      {"zero_pad", options(DEFAULT | PLUS | ZERO | W, 5),
       [](fmt::Formatter &f) { return fmt::Octal<long>::fmt(8L, f); }, "+0010"},
      {"exp_parts", options(DEFAULT | P | W, 10, 4),
       [](fmt::Formatter &f) { return fmt::LowerExp<long>::fmt(-7L, f); },
       " -7.0000e0"},
      {"exp_parts_left",
       options(with_align(DEFAULT, flags::ALIGN_LEFT) | P | W, 10, 4),
       [](fmt::Formatter &f) { return fmt::LowerExp<long>::fmt(-7L, f); },
       "-7.0000e0 "},
      {"exp_u128", options(DEFAULT),
       [](fmt::Formatter &f) {
         return fmt::UpperExp<U128>::fmt(~static_cast<U128>(0), f);
       },
       "3.40282366920938463463374607431768211455E38"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (int allowed = 0; allowed < 16; ++allowed) {
      SCOPED_TRACE(testing::Message() << "writes allowed " << allowed);
      // The sink and the formatter are built anew for every limit, so earlier output and used-up
      // writes do not carry over.
      FailingSink sink(static_cast<size_t>(allowed));
      fmt::Formatter f(fmt::Write::from(sink), c.opts);
      bool ok = c.run(f).is_ok();
      // The equality works both ways: success with text missing fails the test, and so does an
      // error after the full text was written. With no writes allowed, `sink.out` is not the full
      // text, so an error is required.
      EXPECT_EQ(ok, sink.out == c.full) << sink.out;
      // Every case needs fewer writes than this.
      if (allowed == 15) {
        // Without this check a formatter that always reports an error and never completes its text
        // would satisfy the comparison above.
        EXPECT_TRUE(ok);
      }
    }
  }
}

} // namespace
