// Integer parsing over every width and radix against a reference model of
// its rules, the documented edge cases, the non-zero types, the error texts
// and the radix panic.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <tuple>

#include "core/src/num/error.h"
#include "core/src/num/from_ascii_radix.h"
#include "core/src/num/nonzero.h"
#include "core/src/num/parse.h"
#include "tests/support/fmt_render.h"
#include "tests/support/int_parse_reference.h"
#include "tests/support/panic_report.h"

namespace {

namespace num = velk::core::num;
namespace ref = velk_test::int_parse_reference;
using num::IntErrorKind;
using velk_test::render;

// The randomised tests below run once for each integer type, so their 40,000 rounds, or 4,000
// under an emulator and 8,000 under a sanitizer, are multiplied by the twelve types in the list.
constexpr int SCALE_DIVISOR =
    VELK_TEST_UNDER_EMULATOR ? 10 : (VELK_TEST_UNDER_SANITIZER ? 5 : 1);

// The traits of the standard library leave out the 128-bit types in
// strict mode.
template <class T>
constexpr bool IS_SIGNED = static_cast<T>(-1) < static_cast<T>(0);
// Maps a size in bytes to an unsigned type of that width. The primary template has no definition,
// so an unlisted size fails to compile.
template <size_t N> struct UnsignedOf;
template <> struct UnsignedOf<1> { using type = unsigned char; };
template <> struct UnsignedOf<2> { using type = unsigned short; };
template <> struct UnsignedOf<4> { using type = unsigned; };
template <> struct UnsignedOf<8> { using type = unsigned long; };
template <> struct UnsignedOf<16> { using type = unsigned __int128; };
template <class T> using Unsigned = typename UnsignedOf<sizeof(T)>::type;
// The largest value is all ones, shifted right by one for signed types. The inner cast has to come
// before the shift: for one byte, ~ works on a promoted int and gives -1, which a shift would
// leave at -1, whereas 0xFF >> 1 gives 127.
template <class T> constexpr T max_of() {
  return IS_SIGNED<T>
             ? static_cast<T>(static_cast<Unsigned<T>>(~Unsigned<T>{0}) >> 1)
             : static_cast<T>(~Unsigned<T>{0});
}
// Written as -max - 1 because the magnitude of the minimum does not fit the signed type: for one
// byte, -127 - 1 is -128.
template <class T> constexpr T min_of() {
  return IS_SIGNED<T> ? static_cast<T>(-max_of<T>() - 1) : T{0};
}

// Turns a parse result into the reference model's Outcome, so that the tests can compare both with
// a single equality.
template <class T>
ref::Outcome outcome_of(const std::string &s, unsigned radix) {
  velk::Result<T, num::ParseIntError> r =
      num::from_str_radix<T>(velk::Str(s.data(), s.size()), radix);
  if (r.is_err()) {
    switch (r.unwrap_err().kind()) {
    case IntErrorKind::Empty:
      return {ref::Kind::Empty};
    case IntErrorKind::InvalidDigit:
      return {ref::Kind::InvalidDigit};
    case IntErrorKind::PosOverflow:
      return {ref::Kind::PosOverflow};
    case IntErrorKind::NegOverflow:
      return {ref::Kind::NegOverflow};
    case IntErrorKind::Zero:
      break;
    }
    // Zero is reserved for the non-zero types, so a plain integer reporting it is a failure in
    // itself, whatever the model says.
    ADD_FAILURE() << "Zero from a plain integer type";
    return {};
  }
  // The value goes through the unsigned type of its own width before it is widened. A signed char
  // of -1 thus becomes 255 and not a sign-extended 128-bit number.
  return {ref::Kind::Ok,
          static_cast<ref::U128>(static_cast<Unsigned<T>>(r.unwrap()))};
}

// Digits of v in radix, most significant first.
std::string in_radix(ref::U128 v, unsigned radix) {
  const char *d = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string s;
  // The loop body runs before the test, so zero gives "0" and not an empty string. For 255 in
  // radix 16 the remainders are 15 and 15, giving "ff".
  do {
    s.insert(s.begin(), d[static_cast<unsigned>(v % radix)]);
    v /= radix;
  } while (v != 0);
  return s;
}

template <class T> class FromAsciiRadix : public testing::Test {};
using IntegerTypes =
    testing::Types<signed char, short, int, long, long long, __int128,
                   unsigned char, unsigned short, unsigned, unsigned long,
                   unsigned long long, unsigned __int128>;
TYPED_TEST_SUITE(FromAsciiRadix, IntegerTypes);

// Compares the parser with the model on three kinds of text: arbitrary characters, values near the
// type's width, and the exact limits. The middle kind takes two of every four rounds.
TYPED_TEST(FromAsciiRadix, MatchesTheReferenceModel) {
  using T = TypeParam;
  constexpr int BITS = 8 * sizeof(T);
  constexpr bool SIGNED = IS_SIGNED<T>;
  // Width and signedness enter the seed, so types that share both, such as long and long long on a
  // 64-bit Linux target, see the same texts.
  const uint64_t seed = 0x1a7 + BITS + SIGNED;
  std::mt19937_64 rng(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  // Besides digits and letters this holds the direct neighbours of the digit ranges: '/' and ':'
  // around the decimals, '@' and '[' around the capitals, '`' and '{' around the small letters.
  const std::string alphabet = "0123456789abcdefxyzABCDEFXYZ+-_ @`[{/:.";
  const int count = 40'000 / SCALE_DIVISOR;
  for (int i = 0; i < count; ++i) {
    unsigned radix = 2 + static_cast<unsigned>(rng() % 35);
    std::string s;
    switch (i % 4) {
    case 0: { // arbitrary bytes from the alphabet
      // A length of zero is possible and covers the empty text.
      size_t len = rng() % 12;
      for (size_t k = 0; k < len; ++k)
        s += alphabet[rng() % alphabet.size()];
      break;
    }
    case 1: // a value of about the type's size, maybe beyond it
    case 2: {
      ref::U128 v = (static_cast<ref::U128>(rng()) << 64) | rng();
      // Keeps between 1 and BITS + 2 low bits, so some values exceed the type by a bit or two and
      // have to be reported as overflow.
      int keep = 1 + static_cast<int>(rng() % (BITS + 2));
      // Shifting a 128-bit value by 128 or more is undefined, so such a width leaves v as it is.
      if (keep < 128)
        v &= (ref::U128{1} << keep) - 1;
      s = in_radix(v, radix);
      // Unsigned types receive minus signs too, which they have to reject.
      if (rng() % 3 == 0)
        s.insert(s.begin(), rng() % 2 == 0 ? '-' : '+');
      if (rng() % 4 == 0)
        for (char &c : s)
          c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      break;
    }
    case 3: { // the limits and their neighbours, with leading zeros
      // The unsigned 128-bit maximum is spelled separately because 1 << 128 would be undefined.
      ref::U128 max =
          SIGNED ? (ref::U128{1} << (BITS - 1)) - 1
                 : (BITS == 128 ? ~ref::U128{0} : (ref::U128{1} << BITS) - 1);
      // Covers max - 1 to max + 2. For signed char these are 126 to 129, and with a minus in front
      // they reach both -128, which is valid, and -129, which is not.
      ref::U128 v = max - 1 + rng() % 4; // may wrap for 128 bits: fine
      s = std::string(rng() % 3, '0') + in_radix(v, radix);
      if (SIGNED && rng() % 2 == 0)
        s.insert(s.begin(), '-');
      break;
    }
    }
    ASSERT_EQ(outcome_of<T>(s, radix), ref::parse(s, radix, BITS, SIGNED))
        << "'" << s << "' radix " << radix;
  }
}

// Decimal texts take their own path, which reads eight digits at a time
// and skips the overflow checks for as many digits as cannot overflow: runs
// of digits of every length around the type's digit count (and far beyond,
// behind leading zeros), with a stray byte at any position, some of them in
// the middle of an eight-digit block, and overflow and invalid digit at
// either order.
TYPED_TEST(FromAsciiRadix, DecimalTextsMatchTheReferenceModel) {
  using T = TypeParam;
  constexpr int BITS = 8 * sizeof(T);
  constexpr bool SIGNED = IS_SIGNED<T>;
  const uint64_t seed = 0xdec + BITS + SIGNED;
  std::mt19937_64 rng(seed);
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  const std::string digits10 = "0123456789";
  // Includes the neighbours of '0' and '9', signs in places where they are not allowed, a letter
  // that is a digit only in larger radixes, and a byte with its high bit set.
  const std::string strays = "/:.-+_ a\x80";
  const int count = 40'000 / SCALE_DIVISOR;
  for (int i = 0; i < count; ++i) {
    std::string s;
    // Up to 48 digits, well past the 39 of the largest 128-bit value.
    size_t len = 1 + rng() % 48;
    for (size_t k = 0; k < len; ++k)
      s += digits10[rng() % 10];
    switch (i % 4) {
    case 0: // digits only
      break;
    case 1: // a stray byte anywhere
      // At position zero a stray '+' or '-' acts as a leading sign, so such a text may still be
      // valid.
      s[rng() % len] = strays[rng() % strays.size()];
      break;
    case 2: // the limits and their neighbours behind leading zeros
    {
      ref::U128 max =
          SIGNED ? (ref::U128{1} << (BITS - 1)) - 1
                 : (BITS == 128 ? ~ref::U128{0} : (ref::U128{1} << BITS) - 1);
      s = std::string(rng() % 30, '0') + in_radix(max - 1 + rng() % 4, 10);
      break;
    }
    case 3: // a stray byte in a text that overflows before or after it
      // Two random numbers written one after the other give up to 59 digits. Where the stray byte
      // lands decides whether the overflow or the invalid digit is met first.
      s = in_radix((static_cast<ref::U128>(rng()) << 64) | rng(), 10) +
          in_radix(rng(), 10);
      s[rng() % s.size()] = strays[rng() % strays.size()];
      break;
    }
    // The sign goes in front of whatever the switch built, so a text can end up with two signs in
    // a row.
    if (rng() % 3 == 0)
      s.insert(s.begin(), rng() % 2 == 0 ? '-' : '+');
    ASSERT_EQ(outcome_of<T>(s, 10), ref::parse(s, 10, BITS, SIGNED))
        << "'" << s << "'";
  }
}

// The limits are written by in_radix and must come back unchanged in all 35 radixes.
TYPED_TEST(FromAsciiRadix, ParsesTheExtremesInEveryRadix) {
  using T = TypeParam;
  for (unsigned radix = 2; radix <= 36; ++radix) {
    std::string max = in_radix(static_cast<ref::U128>(max_of<T>()), radix);
    EXPECT_TRUE(num::from_str_radix<T>(velk::Str(max.data(), max.size()), radix)
                    .unwrap() == max_of<T>());
    if constexpr (IS_SIGNED<T>) {
      // Casting the minimum to the unsigned type gives its magnitude: -128 becomes 128, which in
      // radix 16 makes the text "-80".
      std::string min =
          "-" + in_radix(static_cast<ref::U128>(
                             static_cast<Unsigned<T>>(min_of<T>())),
                         radix);
      EXPECT_TRUE(
          num::from_str_radix<T>(velk::Str(min.data(), min.size()), radix)
              .unwrap() == min_of<T>());
    }
  }
}

// A row uses either value or kind, depending on ok. The unused one is a filler that is not
// compared.
struct EdgeCase {
  const char *text;
  unsigned radix;
  bool ok;
  long long value;
  IntErrorKind kind;
};

// A lone sign is an invalid digit, not an empty text, and an unsigned type refuses even "-0". In
// radix 36, "73" is 7 * 36 + 3 = 255, and "74" is one too many. The first problem met decides the
// error: "9999a" overflows at the third or fourth digit, while "99a99" reaches the letter with 99
// still in range.
TEST(FromAsciiRadixEdges, DocumentedCases) {
  const EdgeCase u8_cases[] = {
      {"", 10, false, 0, IntErrorKind::Empty},
      {"+", 10, false, 0, IntErrorKind::InvalidDigit},
      {"-", 10, false, 0, IntErrorKind::InvalidDigit},
      {"+5", 10, true, 5, {}},
      {"-5", 10, false, 0, IntErrorKind::InvalidDigit},
      {"-0", 10, false, 0, IntErrorKind::InvalidDigit},
      {"256", 10, false, 0, IntErrorKind::PosOverflow},
      {"255", 10, true, 255, {}},
      {"ff", 16, true, 255, {}},
      {"FF", 16, true, 255, {}},
      {"fF", 16, true, 255, {}},
      {"1_000", 10, false, 0, IntErrorKind::InvalidDigit},
      {" 1", 10, false, 0, IntErrorKind::InvalidDigit},
      {"1 ", 10, false, 0, IntErrorKind::InvalidDigit},
      {"++1", 10, false, 0, IntErrorKind::InvalidDigit},
      {"2", 2, false, 0, IntErrorKind::InvalidDigit},
      {"z", 36, true, 35, {}},
      {"Z", 36, true, 35, {}},
      {"73", 36, true, 255, {}},
      {"74", 36, false, 0, IntErrorKind::PosOverflow},
      // '@' and '`' lie just below 'A' and 'a': no digit in any radix.
      {"@", 36, false, 0, IntErrorKind::InvalidDigit},
      {"`", 36, false, 0, IntErrorKind::InvalidDigit},
      {"[", 36, false, 0, IntErrorKind::InvalidDigit},
      {"0000000000000000000255", 10, true, 255, {}},
      {"9999a", 10, false, 0, IntErrorKind::PosOverflow},
      {"99a99", 10, false, 0, IntErrorKind::InvalidDigit},
  };
  for (const EdgeCase &c : u8_cases) {
    SCOPED_TRACE(c.text);
    auto r = num::from_str_radix<unsigned char>(
        velk::Str(c.text, std::strlen(c.text)), c.radix);
    // Has to be fatal, because the branches below unwrap the side that c.ok promises.
    ASSERT_EQ(r.is_ok(), c.ok);
    if (c.ok)
      EXPECT_EQ(r.unwrap(), c.value);
    else
      EXPECT_EQ(r.unwrap_err().kind(), c.kind);
  }
  // With a minus the limit is one further from zero, so "-128" is accepted while "128" overflows.
  // Unlike the unsigned case, "-0" is a valid zero here.
  const EdgeCase i8_cases[] = {
      {"-129", 10, false, 0, IntErrorKind::NegOverflow},
      {"-128", 10, true, -128, {}},
      {"128", 10, false, 0, IntErrorKind::PosOverflow},
      {"-80", 16, true, -128, {}},
      {"-0", 10, true, 0, {}},
      {"-", 10, false, 0, IntErrorKind::InvalidDigit},
      {"-+1", 10, false, 0, IntErrorKind::InvalidDigit},
  };
  for (const EdgeCase &c : i8_cases) {
    SCOPED_TRACE(c.text);
    auto r = num::from_str_radix<signed char>(
        velk::Str(c.text, std::strlen(c.text)), c.radix);
    ASSERT_EQ(r.is_ok(), c.ok);
    if (c.ok)
      EXPECT_EQ(r.unwrap(), c.value);
    else
      EXPECT_EQ(r.unwrap_err().kind(), c.kind);
  }
  // The byte-slice entry point is called directly here, without going through Str: binary 1011 is
  // 8 + 2 + 1 = 11.
  EXPECT_EQ(
      num::from_ascii_radix<unsigned long>(velk::Str("1011").as_bytes(), 2)
          .unwrap(),
      11u);
}

// Zero is judged by the parsed value and not by the spelling, so "0", "-0" and "000" are all
// refused with the same kind.
TEST(FromAsciiRadixEdges, NonZeroTypesRefuseZero) {
  using num::NonZero;
  EXPECT_EQ(NonZero<unsigned char>::from_str("0").unwrap_err().kind(),
            IntErrorKind::Zero);
  EXPECT_EQ(NonZero<int>::from_str("-0").unwrap_err().kind(),
            IntErrorKind::Zero);
  EXPECT_EQ(NonZero<int>::from_str("000").unwrap_err().kind(),
            IntErrorKind::Zero);
  EXPECT_EQ(NonZero<int>::from_str("-17").unwrap().get(), -17);
  // The underlying error comes first.
  EXPECT_EQ(NonZero<unsigned char>::from_str("256").unwrap_err().kind(),
            IntErrorKind::PosOverflow);
  EXPECT_EQ(NonZero<unsigned char>::from_str("").unwrap_err().kind(),
            IntErrorKind::Empty);
  // Building from a number reports zero as an empty option, whereas parsing gives an error kind.
  EXPECT_TRUE(NonZero<unsigned>::create(0).is_none());
  EXPECT_EQ(NonZero<unsigned>::create(3)->get(), 3u);
}

// A single parse function serves integers, non-zero types and floats, with the error type
// following the target. The long literal is 2^128 - 1.
TEST(FromAsciiRadixEdges, ParseSpellsEveryTypeForCxxCallers) {
  EXPECT_EQ(velk::parse<int>("-17").unwrap(), -17);
  EXPECT_EQ(
      velk::parse<unsigned __int128>("340282366920938463463374607431768211455")
          .unwrap(),
      ~static_cast<unsigned __int128>(0));
  EXPECT_EQ(velk::parse<short>("x").unwrap_err().kind(),
            IntErrorKind::InvalidDigit);
  EXPECT_EQ(velk::parse<num::NonZero<long>>("0").unwrap_err().kind(),
            IntErrorKind::Zero);
  EXPECT_EQ(velk::parse<double>("2.5e-3").unwrap(), 2.5e-3);
  EXPECT_EQ(velk::parse<float>("0.1").unwrap(), 0.1f);
  // Compared by bits: 0x3C00 is 1.0 in half precision.
  EXPECT_EQ(velk::parse<velk::f16>("1").unwrap().bits, 0x3C00);
  EXPECT_EQ(velk::parse<double>("").unwrap_err().kind(),
            num::dec2flt::FloatErrorKind::Empty);
}

// Display gives the sentence, while Debug gives the variant name inside the struct form. The
// alternate form puts the field on its own line with a trailing comma.
TEST(IntErrors, DisplayAndDebugTexts) {
  struct Case {
    IntErrorKind kind;
    const char *name;
    const char *message;
  };
  const Case cases[] = {
      {IntErrorKind::Empty, "Empty", "cannot parse integer from empty string"},
      {IntErrorKind::InvalidDigit, "InvalidDigit",
       "invalid digit found in string"},
      {IntErrorKind::PosOverflow, "PosOverflow",
       "number too large to fit in target type"},
      {IntErrorKind::NegOverflow, "NegOverflow",
       "number too small to fit in target type"},
      {IntErrorKind::Zero, "Zero", "number would be zero for non-zero type"},
  };
  for (const Case &c : cases) {
    num::ParseIntError e(c.kind);
    EXPECT_EQ(render<"{}">(e), c.message);
    EXPECT_EQ(render<"{:?}">(c.kind), c.name);
    EXPECT_EQ(render<"{:?}">(e),
              std::string("ParseIntError { kind: ") + c.name + " }");
    EXPECT_EQ(render<"{:#?}">(e),
              std::string("ParseIntError {\n    kind: ") + c.name + ",\n}");
  }
  // Display pads like a string.
  EXPECT_EQ(render<"[{:>32}]">(num::ParseIntError(IntErrorKind::InvalidDigit)),
            "[   invalid digit found in string]");
  // A precision truncates the text as it would a string, so seven characters keep the space after
  // "cannot".
  EXPECT_EQ(render<"{:.7}">(num::ParseIntError(IntErrorKind::Empty)),
            "cannot ");
  // Pins the numeric value of the last kind, so reordering the enumerators or inserting one before
  // it is noticed.
  EXPECT_EQ(static_cast<int>(IntErrorKind::Zero), 4);
  num::TryFromIntError t;
  EXPECT_EQ(render<"{}">(t), "out of range integral type conversion attempted");
  EXPECT_EQ(render<"{:?}">(t), "TryFromIntError(())");
  EXPECT_EQ(render<"{:#?}">(t), "TryFromIntError(\n    (),\n)");
}

// A radix outside the range is a caller's mistake and ends in a panic, not in a ParseIntError. The
// message ends with the radix that was passed.
TEST(FromAsciiRadixPanics, RadixOutsideTwoToThirtySixPanics) {
  const velk_test::PanicCase cases[] = {
      {"radix_37",
       "from_ascii_radix: radix must lie in the range `[2, 36]` - found 37"},
      {"radix_1",
       "from_ascii_radix: radix must lie in the range `[2, 36]` - found 1"},
      {"radix_0_empty",
       "from_ascii_radix: radix must lie in the range `[2, 36]` - found 0"},
  };
  velk_test::expect_each_run_panics("core_num_radix_panics", cases);
}

} // namespace
