// Tests of the owned C string: every constructor with its edge cases, the
// errors handing the offered bytes back intact, exact block sizes, the
// conversions to text (lossy ones borrowed or owned) and the debug forms.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alloc/src/ffi/c_str.h"
#include "tests/support/byte_text.h"
#include "tests/support/child_process.h"
#include "tests/support/fmt_render.h"
#include "tests/support/panic_report.h"

namespace {

using velk::CStr;
using velk::CString;
using velk::Slice;
using velk::u8;
using velk::usize;
using velk::Vec;
using velk::alloc::ffi::c_str::FromVecWithNulError;
using velk::alloc::ffi::c_str::IntoStringError;
using velk::alloc::ffi::c_str::NulError;
using Kind = velk::core::ffi::c_str::FromBytesWithNulError::Kind;
using velk::core::fmt::Debug;
using velk::core::fmt::Display;
using velk_test::render;

using velk_test::bytes_of;
using velk_test::text_of;

// Length and capacity are set separately so a test can choose the spare room: a three-byte string
// with capacity 9 leaves six bytes free. The exact block-size checks below rely on the capacity
// asked for here, which should be at least s.size().
Vec<u8> vec_of(const std::string &s, usize capacity) {
  Vec<u8> v = Vec<u8>::with_capacity(capacity);
  v.extend_from_slice(bytes_of(s));
  return v;
}

// Built by count because a literal "\0" converted to std::string would stop at its terminator and
// come out empty. Adding this to other strings keeps the zero byte inside them.
const std::string NUL(1, '\0');

struct NewCase {
  std::string bytes;
  int nul_at; // -1: accepted
};

// When there are two NULs the first one counts, so "ab", NUL, "c", NUL gives 2. The last row shows
// that a NUL in the final place is refused as well: these constructors append their own, unlike
// from_vec_with_nul.
const NewCase NEW_CASES[] = {
    {"", -1},
    {"abc", -1},
    {std::string(40, 'w'), -1}, // the word loop, no NUL
    {"a\xFF", -1},              // bytes, not necessarily text
    {NUL, 0},
    {"ab" + NUL + "c" + NUL, 2},
    {std::string(17, 'x') + NUL + "yz", 17}, // 20 bytes, NUL at 17
    {std::string(33, 'x') + NUL, 33},
};

// Both the byte-view form (a copy) and the vector form (taken over) must
// give the same answers; the error holds every byte offered.
TEST(CStringNew, AcceptsBytesWithoutNulAndReportsTheFirstNul) {
  for (const NewCase &c : NEW_CASES) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    auto copied = CString::new_(bytes_of(c.bytes));
    // Capacity equals length, so the vector form has no room for the NUL and must grow the block.
    auto taken = CString::new_(vec_of(c.bytes, c.bytes.size()));
    if (c.nul_at < 0) {
      ASSERT_TRUE(copied.is_ok());
      ASSERT_TRUE(taken.is_ok());
      for (const CString *s : {&copied.value_ref(), &taken.value_ref()}) {
        EXPECT_EQ(text_of(s->as_bytes()), c.bytes);
        EXPECT_EQ(text_of(s->as_bytes_with_nul()), c.bytes + NUL);
        EXPECT_EQ(s->count_bytes(), c.bytes.size());
        // strlen stops at the first zero byte, so equality shows that the terminator sits right
        // after the content and nowhere earlier.
        EXPECT_EQ(std::strlen(s->as_ptr()), c.bytes.size());
      }
      // The checks below read the error, which an accepted case doesn't have.
      continue;
    }
    ASSERT_TRUE(copied.is_err());
    ASSERT_TRUE(taken.is_err());
    for (const NulError *e : {&copied.error_ref(), &taken.error_ref()}) {
      EXPECT_EQ(e->nul_position(), static_cast<usize>(c.nul_at));
      EXPECT_EQ(text_of(e->as_bytes()), c.bytes);
    }
  }
}

TEST(CStringNew, OfTheEmptyStringHoldsOnlyTheNul) {
  CString s = CString::new_("").take_value();
  EXPECT_EQ(s.as_bytes_with_nul().len(), 1u);
  EXPECT_EQ(s.as_ptr()[0], '\0');
  // The cast to an rvalue is needed because the conversion consumes the string; s must not be used
  // afterwards.
  Vec<u8> block = static_cast<CString &&>(s).into_bytes_with_nul();
  EXPECT_EQ(block.capacity(), 1u);
}

TEST(CStringNew, FromAVectorReusesItsBlockAndGivesItBackOnError) {
  // Capacity 4 holds three bytes plus the NUL. With less, the block would have to grow and could
  // move, and the address comparison would mean nothing.
  Vec<u8> good = vec_of("abc", 4);
  // The address is taken before the vector is moved from.
  const u8 *block = good.as_ptr();
  CString s = CString::new_(static_cast<Vec<u8> &&>(good)).take_value();
  EXPECT_EQ(s.as_ptr(), reinterpret_cast<const char *>(block));

  // Length 3 in a block of 9: the error path must neither shrink the block nor append to it, so
  // all three properties are compared afterwards.
  Vec<u8> bad = vec_of("a" + NUL + "b", 9);
  block = bad.as_ptr();
  NulError e = CString::new_(static_cast<Vec<u8> &&>(bad)).take_error();
  Vec<u8> back = static_cast<NulError &&>(e).into_vec();
  EXPECT_EQ(back.as_ptr(), block);
  EXPECT_EQ(back.len(), 3u);
  EXPECT_EQ(back.capacity(), 9u);
}

TEST(CStringNew, AnAllOnesLengthPanicsAsAnUnwrapFailure) {
  // The panic aborts the process, so it runs in a child. If new_ returned instead, the child would
  // exit with 3 and the signal check would fail.
  velk_test::ChildResult r = velk_test::run_child("alloc_ffi_all_ones_length");
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  // Matches the source file as well as the message, so the panic has to be reported at the caller
  // in the child program.
  EXPECT_TRUE(std::regex_search(
      r.stderr_text, std::regex(velk_test::panic_report(
                         "called `Option::unwrap()` on a `None` value",
                         ".*all_ones_length\\.cpp"))))
      << r.stderr_text;
}

struct UncheckedCase {
  usize length, capacity, final_capacity;
};

// The final capacity is the length plus one in each row. With length 3 and capacity 10, the NUL
// makes four bytes and the other six are released; an empty vector without a block still ends with
// one byte.
const UncheckedCase UNCHECKED_CASES[] = {
    {3, 10, 4}, // spare room is given back
    {3, 3, 4},  // a full vector grows by exactly one
    {3, 4, 4},  {0, 0, 1}, {0, 5, 1},
};

TEST(CStringFromVecUnchecked, EndsWithExactlyOneByteMoreThanTheLength) {
  for (const UncheckedCase &c : UNCHECKED_CASES) {
    SCOPED_TRACE(testing::Message()
                 << "len " << c.length << " cap " << c.capacity);
    Vec<u8> v = vec_of(std::string(c.length, 'k'), c.capacity);
    CString s = CString::_from_vec_unchecked(static_cast<Vec<u8> &&>(v));
    EXPECT_EQ(text_of(s.as_bytes_with_nul()), std::string(c.length, 'k') + NUL);
    // The capacity can be read only from the vector, so the string is turned back into one with
    // its NUL still in place.
    Vec<u8> block = static_cast<CString &&>(s).into_bytes_with_nul();
    EXPECT_EQ(block.capacity(), c.final_capacity);
  }
}

// The checked tier refuses what the unchecked operations are promised
// never to get; each report names the caller.
constexpr const char *UNCHECKED_CALLER = ".*child/unchecked\\.cpp";
// The first field is the argument that selects the operation in the child program, so it must
// match a name in that program's table.
constexpr velk_test::PanicCase CHECKED_TIER_CASES[] = {
    {"from_vec_unchecked",
     "unsafe precondition violated: `CString::_from_vec_unchecked` of bytes "
     "with a NUL",
     UNCHECKED_CALLER},
    {"from_ptr_null",
     "unsafe precondition violated: `CStr::from_ptr` of a null pointer",
     UNCHECKED_CALLER},
};

TEST(CheckedTier, UncheckedCStringOperationsPanicOnABrokenPrecondition) {
  velk_test::expect_each_run_panics("alloc_ffi_unchecked", CHECKED_TIER_CASES);
}

// kind is compared only for refused rows, and nul_at only when kind is InteriorNul; elsewhere they
// are fillers.
struct WithNulCase {
  std::string bytes;
  Kind kind;
  usize nul_at; // for InteriorNul
  bool accepted;
};

// A NUL that isn't the last byte is interior even when another one ends the data: two NULs report
// position 0. The last row has a NUL but doesn't end with it, and still counts as interior at 24,
// not as unterminated.
const WithNulCase WITH_NUL_CASES[] = {
    {"abc" + NUL, Kind::InteriorNul, 0, true},
    {NUL, Kind::InteriorNul, 0, true},
    {"ab" + NUL + "c" + NUL, Kind::InteriorNul, 2, false},
    {NUL + NUL, Kind::InteriorNul, 0, false},
    {"abc", Kind::NotNulTerminated, 0, false},
    {"", Kind::NotNulTerminated, 0, false},
    {std::string(24, 'n') + NUL + "x", Kind::InteriorNul, 24, false},
};

TEST(CStringFromVecWithNul, TakesTheVectorOrGivesItBackIntact) {
  for (const WithNulCase &c : WITH_NUL_CASES) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    // Six spare bytes make both outcomes visible: "abc" plus NUL has to shrink from 10 to 4 when
    // accepted, while a refused vector must keep its full capacity.
    Vec<u8> v = vec_of(c.bytes, c.bytes.size() + 6);
    const u8 *block = v.as_ptr();
    auto r = CString::from_vec_with_nul(static_cast<Vec<u8> &&>(v));
    if (c.accepted) {
      ASSERT_TRUE(r.is_ok());
      EXPECT_EQ(text_of(r.value_ref().as_bytes_with_nul()), c.bytes);
      Vec<u8> kept = velk::cxx::move(r).take_value().into_bytes_with_nul();
      EXPECT_EQ(kept.capacity(), c.bytes.size()); // shrunk to the length
      continue;
    }
    ASSERT_TRUE(r.is_err());
    FromVecWithNulError e = velk::cxx::move(r).take_error();
    EXPECT_EQ(e.kind().kind(), c.kind);
    if (c.kind == Kind::InteriorNul) {
      // The position is optional and is dereferenced only for the kind that carries one.
      EXPECT_EQ(*e.kind().position(), c.nul_at);
    }
    Vec<u8> back = static_cast<FromVecWithNulError &&>(e).into_bytes();
    EXPECT_EQ(back.as_ptr(), block);
    EXPECT_EQ(text_of(back.as_slice()), c.bytes);
    EXPECT_EQ(back.capacity(), c.bytes.size() + 6);
  }
}

TEST(CStringIntoString, GivesTextOrTheCStringBackIntact) {
  // Four characters in six bytes of valid UTF-8. The conversion has to keep the block, which the
  // address check below confirms.
  CString good = CString::new_("gr\xC3\xBC\xC3\x9F").take_value();
  const char *block = good.as_ptr();
  velk::String text = static_cast<CString &&>(good).into_string().take_value();
  EXPECT_EQ(text, velk::Str("gr\xC3\xBC\xC3\x9F"));
  EXPECT_EQ(text.as_ptr(), reinterpret_cast<const u8 *>(block));

  // E2 82 opens a three-byte sequence, but "(" cannot continue it. The valid part is therefore
  // "ok", two bytes, and the faulty sequence is the two bytes before the parenthesis.
  std::string bytes = "ok\xE2\x82(";
  CString bad = CString::new_(bytes_of(bytes)).take_value();
  block = bad.as_ptr();
  IntoStringError e = static_cast<CString &&>(bad).into_string().take_error();
  EXPECT_EQ(e.utf8_error().valid_up_to, 2u);
  EXPECT_EQ(*e.utf8_error().error_len, 2u);
  CString back = static_cast<IntoStringError &&>(e).into_cstring();
  EXPECT_EQ(back.as_ptr(), block);
  // The NUL must be back in place after the failed conversion, so the bytes are compared with it
  // included.
  EXPECT_EQ(text_of(back.as_bytes_with_nul()), bytes + NUL);
}

TEST(CString, IntoBytesDropsOnlyTheNul) {
  CString s = CString::new_("xyz").take_value();
  Vec<u8> without = static_cast<CString &&>(s).into_bytes();
  EXPECT_EQ(text_of(without.as_slice()), "xyz");
  EXPECT_EQ(without.capacity(), 4u); // the NUL's place stays
  CString t = CString::new_("xyz").take_value();
  Vec<u8> with = static_cast<CString &&>(t).into_bytes_with_nul();
  EXPECT_EQ(text_of(with.as_slice()), "xyz" + NUL);
}

struct LossyCase {
  std::string bytes;
  const char *text;
  bool borrowed;
};

// The split literals keep "b" from being read as another hex digit of the escape before it. A
// truncated but so far valid sequence becomes one replacement character, whereas ED cannot be
// followed by A0, so each of those three bytes gets its own.
const LossyCase LOSSY_CASES[] = {
    {"", "", true},
    {"plain", "plain", true},
    {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9", true},
    {"a\xFF"
     "b",
     "a\xEF\xBF\xBD"
     "b",
     false},
    {"\xF0\x9F\x98", "\xEF\xBF\xBD", false}, // cut short: one replacement
    {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", false},
};

TEST(CStringToStringLossy, BorrowsValidTextAndReplacesInvalidSequences) {
  for (const LossyCase &c : LOSSY_CASES) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    CString s = CString::new_(bytes_of(c.bytes)).take_value();
    // Borrowed results point into s, so s has to outlive both of them.
    velk::CowStr from_owned = s.to_string_lossy();
    velk::CowStr from_view =
        velk::alloc::ffi::c_str::to_string_lossy(s.as_c_str());
    for (const velk::CowStr *t : {&from_owned, &from_view}) {
      EXPECT_EQ(t->is_borrowed(), c.borrowed);
      EXPECT_EQ(std::string(t->as_str().as_ptr(), t->as_str().len()), c.text);
      // (No bytes at all borrow the empty text, which has no address of
      // the string's.)
      if (c.borrowed && !c.bytes.empty()) {
        // An equal address proves that the text is a view of the string's bytes and not a copy.
        EXPECT_EQ(t->as_str().as_ptr(), s.as_ptr());
      }
    }
  }
}

TEST(CString, CopiesCompareAndSurviveARoundTripThroughC) {
  // The byte 80 is not valid UTF-8 here, so copying and comparing must work on plain bytes.
  std::string bytes = "copy\x80me";
  CString a = CString::new_(bytes_of(bytes)).take_value();
  CString b = a.clone();
  EXPECT_NE(a.as_ptr(), b.as_ptr());
  EXPECT_TRUE(a == b);
  CString c = CString::from(a.as_c_str());
  EXPECT_TRUE(c == a.as_c_str());
  // A shared prefix isn't enough for equality: "copy" is where the longer string begins.
  EXPECT_FALSE(c == CString::new_("copy").take_value());

  // into_raw gives up ownership of the block, and from_raw has to take it back for it to be freed.
  char *raw = static_cast<CString &&>(c).into_raw();
  EXPECT_STREQ(raw, bytes.c_str());
  CString back = CString::from_raw(raw);
  EXPECT_EQ(text_of(back.as_bytes()), bytes);
}

static_assert(velk::TriviallyRelocatable<CString>);

TEST(CString, DebugIsTheQuotedByteString) {
  CString s = CString::new_(velk::Str("a\xFF\"\t\x01")).take_value();
  EXPECT_EQ(render<Debug>(s), R"("a\xff\"\t\x01")");
  EXPECT_EQ(render<Debug>(s.as_c_str()), render<Debug>(s));
}

TEST(CStringErrors, DisplayAndDebugTexts) {
  // The explicit length 3 makes the NUL part of the text offered, at position 2.
  NulError nul = CString::new_(velk::Str("ab\0", 3)).take_error();
  EXPECT_EQ(render<Display>(nul),
            "nul byte found in provided data at position: 2");
  EXPECT_EQ(render<Debug>(nul), "NulError(2, [97, 98, 0])");
  // Through the debug builders: the pretty form lays the fields out.
  EXPECT_EQ(render<"{:#?}">(nul), "NulError(\n    2,\n    [\n        97,\n"
                                  "        98,\n        0,\n    ],\n)");

  FromVecWithNulError interior =
      CString::from_vec_with_nul(vec_of("ab" + NUL + "c" + NUL, 5))
          .take_error();
  EXPECT_EQ(render<Display>(interior),
            "data provided contains an interior nul byte at pos 2");
  EXPECT_EQ(render<Debug>(interior),
            "FromVecWithNulError { error_kind: InteriorNul(2), bytes: [97, "
            "98, 0, 99, 0] }");
  FromVecWithNulError open =
      CString::from_vec_with_nul(vec_of("abc", 3)).take_error();
  EXPECT_EQ(render<Display>(open), "data provided is not nul terminated");
  EXPECT_EQ(render<Debug>(open), "FromVecWithNulError { error_kind: "
                                 "NotNulTerminated, bytes: [97, 98, 99] }");

  // FF can never begin a UTF-8 sequence, so the valid part is one byte and the error length is 1.
  // The debug form shows the rejected string as a quoted byte string.
  IntoStringError utf8 =
      CString::new_(velk::Str("a\xFF")).take_value().into_string().take_error();
  EXPECT_EQ(render<Display>(utf8), "C string contained non-utf8 bytes");
  EXPECT_EQ(render<Debug>(utf8),
            "IntoStringError { inner: \"a\\xff\", error: Utf8Error { "
            "valid_up_to: 1, error_len: Some(1) } }");
}

struct AllocationCase {
  const char *scenario;
  const char *calls;
};

// Each line gives the call, the block's size and its alignment; a realloc adds the new size. In
// new_with_nul the three-byte text is copied into a block of four, and the error frees that same
// block. In into_string_rejected one byte plus the NUL fill a block of two, and putting the NUL
// back needs no further call.
const AllocationCase ALLOCATION_CASES[] = {
    {"unchecked_roomy", "alloc 10 1\nrealloc 10 1 4\ndealloc 4 1\n"},
    {"unchecked_full", "alloc 3 1\nrealloc 3 1 4\ndealloc 4 1\n"},
    {"unchecked_exact", "alloc 4 1\ndealloc 4 1\n"},
    {"new_empty", "alloc 1 1\ndealloc 1 1\n"},
    {"new_text", "alloc 4 1\ndealloc 4 1\n"},
    {"new_with_nul", "alloc 4 1\ndealloc 4 1\n"},
    {"with_nul_roomy", "alloc 10 1\nrealloc 10 1 4\ndealloc 4 1\n"},
    {"into_string_rejected", "alloc 2 1\ndealloc 2 1\n"},
};

TEST(CString, AllocatesExactlyTheBlocksItNeeds) {
  for (const AllocationCase &c : ALLOCATION_CASES) {
    SCOPED_TRACE(c.scenario);
    velk_test::ChildResult r =
        velk_test::run_child_with_args("alloc_ffi_allocations", {c.scenario});
    // An exit code means something only for a child that ended normally, so this check stops the
    // test first.
    ASSERT_TRUE(r.exited()) << r.describe();
    EXPECT_EQ(r.exit_code(), 0) << r.stderr_text;
    // The whole output is compared, so an extra, missing or reordered call fails the scenario.
    EXPECT_EQ(r.stdout_text, c.calls);
  }
}

} // namespace
