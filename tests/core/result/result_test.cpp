// Result and Option: ownership, propagation and the one-word error niche.
#include "core/src/option.h"
#include "core/src/result.h"

#include <gtest/gtest.h>

#include "tests/support/tracked.h"
#include "tests/support/word_error.h"

namespace {

using velk_test::Tracked;
using velk_test::WordError;

// Two short call chains return early through the try macros, and the tests compare what comes out
// with hand-worked values. An error raised in `half` or `fails_if` has to surface unchanged from
// `quarter` or `chain`. The ownership tests count live `Tracked` objects instead, each using an
// inner scope so that the destructors have run before the final count is read.
velk::Result<int, int> half(int x) {
  if (x % 2 != 0)
    return velk::Err(x);
  return velk::Ok(x / 2);
}

velk::Result<int, int> quarter(int x) {
  VELK_TRY_ASSIGN(int h, half(x));
  VELK_TRY_ASSIGN(int q, half(h));
  return velk::Ok(q);
}

velk::Result<velk::Unit, WordError> fails_if(bool fail) {
  if (fail)
    return velk::Err(WordError{7});
  return velk::Ok();
}

velk::Result<velk::Unit, WordError> chain(bool fail) {
  VELK_TRY(fails_if(false));
  VELK_TRY(fails_if(fail));
  return velk::Ok();
}

TEST(Result, TryAssignPropagatesFirstError) {
  struct Case {
    int input;
    bool ok;
    int value;
  };
  // 6 halves to 3, which is odd, so the error is 3 and not the input; 5 fails in the first call.
  const Case cases[] = {
      {8, true, 2}, {6, false, 3}, {5, false, 5}, {0, true, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.input);
    auto r = quarter(c.input);
    // This must stop the case on a mismatch, because the next line reads the side that `c.ok`
    // names.
    ASSERT_EQ(r.is_ok(), c.ok);
    EXPECT_EQ(c.ok ? r.value_ref() : r.error_ref(), c.value);
  }
}

TEST(Result, UnitWithWordErrorIsOneWord) {
  static_assert(sizeof(velk::Result<velk::Unit, WordError>) ==
                sizeof(velk::u64));
  EXPECT_TRUE(chain(false).is_ok());
  auto r = chain(true);
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(r.error_ref().word, 7u);
}

TEST(Result, DestroysHeldValueExactlyOnce) {
  {
    velk::Result<Tracked, int> ok = velk::Ok(Tracked(1));
    // The cast selects move construction; `ok` and `moved` are both destroyed when the scope ends.
    velk::Result<Tracked, int> moved(
        static_cast<velk::Result<Tracked, int> &&>(ok));
    velk::Result<int, Tracked> err = velk::Err(Tracked(2));
    EXPECT_EQ(moved.value_ref().v, 1);
    EXPECT_EQ(err.error_ref().v, 2);
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(Option, TakeAndReplaceKeepOwnership) {
  {
    velk::Option<Tracked> a = velk::Some(Tracked(3));
    velk::Option<Tracked> b = a.take();
    EXPECT_TRUE(a.is_none());
    ASSERT_TRUE(b.is_some());
    EXPECT_EQ(b->v, 3);
    b.insert(Tracked(4));
    EXPECT_EQ(b->v, 4);
    // One is left only if `take` emptied `a` and `insert` destroyed the 3 it replaced.
    EXPECT_EQ(Tracked::live, 1);
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(Option, ReferenceFormIsOnePointer) {
  int x = 5;
  velk::Option<int &> r = velk::SomeRef(x);
  static_assert(sizeof(r) == sizeof(int *));
  r.unwrap() = 6;
  EXPECT_EQ(x, 6);
  EXPECT_TRUE((velk::Option<int &>(velk::None)).is_none());
}

} // namespace
