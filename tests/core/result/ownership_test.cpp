// Option and Result with element types that throw, cannot be copied, or are
// moved from: noexcept follows the element, a throwing copy or move leaves
// both sides valid, values move out only from rvalues, and a moved-from
// failed result still fails.
#include "core/src/option.h"
#include "core/src/result.h"
#include "tests/support/word_error.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

using velk_test::WordError;

// A type of its own lets EXPECT_THROW tell a throw injected by an element from any other
// exception.
struct Injected {};

// A value whose copies, moves and assignments throw once `budget` of them
// have succeeded (a negative budget never throws); counts live instances.
struct Fragile {
  static inline int budget = -1;
  static inline int live = 0;
  int v;

  explicit Fragile(int x) : v(x) { ++live; }
  // The count rises only after `spend` returns. An object whose constructor throws is never
  // destroyed, so counting it earlier would leave `live` one too high.
  Fragile(const Fragile &o) : v(o.v) {
    spend();
    ++live;
  }
  // `spend` runs before the source is touched, so a move that throws leaves `o.v` as it was. The
  // tests read the source after a failed move and rely on this. There is no noexcept, and the
  // static_asserts below depend on that too.
  Fragile(Fragile &&o) : v(o.v) {
    spend();
    o.v = -1;
    ++live;
  }
  // No instance is created or destroyed here, so `live` stays put. Throwing before the write keeps
  // the old `v` in the target.
  Fragile &operator=(const Fragile &o) {
    spend();
    v = o.v;
    return *this;
  }
  Fragile &operator=(Fragile &&o) {
    spend();
    v = o.v;
    o.v = -1;
    return *this;
  }
  ~Fragile() { --live; }

  // A budget of 2 lets two operations through and throws on the third. Zero is not decremented, so
  // each later operation throws as well until a test sets the budget back to -1.
  static void spend() {
    if (budget == 0)
      throw Injected{};
    if (budget > 0)
      --budget;
  }
};

// Copies may throw, moves may not: the shape assignment prefers.
struct CopyThrows {
  static inline bool armed = false;
  static inline int live = 0;
  int v;
  explicit CopyThrows(int x) : v(x) { ++live; }
  CopyThrows(const CopyThrows &o) : v(o.v) {
    if (armed)
      throw Injected{};
    ++live;
  }
  // The source still gets destroyed after being moved from, so the new object needs its own count.
  // Unlike Fragile, `o.v` is left unchanged.
  CopyThrows(CopyThrows &&o) noexcept : v(o.v) { ++live; }
  // Declaring this also suppresses the implicit move assignment, so an element of this type can be
  // replaced only by destroying and constructing.
  CopyThrows &operator=(const CopyThrows &) = delete;
  ~CopyThrows() { --live; }
};

struct MoveOnly {
  int v;
  explicit MoveOnly(int x) : v(x) {}
  // The -1 left behind marks a moved-from object, which lets tests check that a value really moved
  // and was not copied.
  MoveOnly(MoveOnly &&o) noexcept : v(o.v) { o.v = -1; }
  MoveOnly &operator=(MoveOnly &&o) noexcept {
    v = o.v;
    o.v = -1;
    return *this;
  }
};

// The operand is never evaluated; noexcept only reads the declarations of the constructors that
// would be chosen. CopyThrows therefore counts as a throwing copy even while it is not armed.
template <class T> constexpr bool nothrow_move = noexcept(T(std::declval<T>()));
template <class T>
constexpr bool nothrow_copy = noexcept(T(std::declval<const T &>()));
template <class T>
constexpr bool
    nothrow_move_assign = noexcept(std::declval<T &>() = std::declval<T>());

// noexcept follows the element's, for the wrapper's copies, moves and
// assignments alike.
static_assert(nothrow_move<velk::Option<int>>);
static_assert(nothrow_move<velk::Option<MoveOnly>>);
static_assert(nothrow_move<velk::Option<std::string>>);
static_assert(!nothrow_move<velk::Option<Fragile>>);
static_assert(!nothrow_copy<velk::Option<Fragile>>);
static_assert(!nothrow_copy<velk::Option<std::string>>);
static_assert(!nothrow_move_assign<velk::Option<Fragile>>);
static_assert(nothrow_move_assign<velk::Option<MoveOnly>>);
static_assert(nothrow_move<velk::Result<std::string, int>>);
static_assert(!nothrow_move<velk::Result<Fragile, int>>);
static_assert(!nothrow_move<velk::Result<int, Fragile>>);
static_assert(!nothrow_copy<velk::Result<CopyThrows, int>>);
static_assert(nothrow_move<velk::Result<CopyThrows, int>>);
static_assert(!nothrow_move_assign<velk::Result<Fragile, int>>);
static_assert(nothrow_move_assign<velk::Result<MoveOnly, std::string>>);
// The trait has to be false here, which needs the wrapper's copy constructor to be unavailable to
// overload resolution, not merely to fail once its body is instantiated.
static_assert(!std::is_copy_constructible_v<velk::Option<MoveOnly>>);
static_assert(!std::is_copy_constructible_v<velk::Result<MoveOnly, int>>);

class Throwing : public testing::Test {
protected:
  // The counters are static and outlive a test, so each one starts from a known state even if the
  // previous test stopped early at a failed ASSERT.
  void SetUp() override {
    Fragile::budget = -1;
    Fragile::live = 0;
    CopyThrows::armed = false;
    CopyThrows::live = 0;
  }
  void TearDown() override {
    Fragile::budget = -1;
    CopyThrows::armed = false;
    // The test body's locals are gone by now, so a positive count means a missed destructor and a
    // negative one means a destructor ran twice.
    EXPECT_EQ(Fragile::live, 0) << "a Fragile leaked or died twice";
    EXPECT_EQ(CopyThrows::live, 0) << "a CopyThrows leaked or died twice";
  }
};

TEST_F(Throwing, OptionMoveAndCopyPropagateAndKeepTheSource) {
  velk::Option<Fragile> source = velk::Some(Fragile(4));
  // Set only after `source` is built, because wrapping the Fragile in an Option needs moves that
  // have to succeed.
  Fragile::budget = 0;
  EXPECT_THROW(velk::Option<Fragile>{std::move(source)}, Injected);
  EXPECT_THROW(velk::Option<Fragile>{source}, Injected);
  Fragile::budget = -1;
  ASSERT_TRUE(source.is_some());
  EXPECT_EQ(source->v, 4);
}

// Option gives a weaker promise than Result does further down: the old value is lost. In "copy
// onto Some" the target holds 2, the copy of 1 throws, and the target ends as None while the
// source still holds 1. TearDown confirms that the 2 was destroyed exactly once.
TEST_F(Throwing, OptionAssignmentThatThrowsLeavesTheTargetNone) {
  struct Case {
    const char *name;
    bool target_some;
    bool by_move;
  };
  const Case cases[] = {
      {"copy onto Some", true, false},
      {"copy onto None", false, false},
      {"move onto Some", true, true},
      {"move onto None", false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    velk::Option<Fragile> source = velk::Some(Fragile(1));
    velk::Option<Fragile> target;
    if (c.target_some)
      target = velk::Some(Fragile(2));
    Fragile::budget = 0;
    if (c.by_move)
      EXPECT_THROW(target = std::move(source), Injected);
    else
      EXPECT_THROW(target = source, Injected);
    Fragile::budget = -1;
    EXPECT_TRUE(target.is_none());
    ASSERT_TRUE(source.is_some());
    EXPECT_EQ(source->v, 1);
  }
}

TEST_F(Throwing, ResultMovePropagatesAndKeepsTheSource) {
  velk::Result<Fragile, int> ok = velk::Ok(Fragile(5));
  velk::Result<int, Fragile> err = velk::Err(Fragile(6));
  Fragile::budget = 0;
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_THROW((velk::Result<Fragile, int>{std::move(ok)}), Injected);
  EXPECT_THROW((velk::Result<int, Fragile>{std::move(err)}), Injected);
  Fragile::budget = -1;
  ASSERT_TRUE(ok.is_ok());
  EXPECT_EQ(ok.value_ref().v, 5);
  ASSERT_TRUE(err.is_err());
  EXPECT_EQ(err.error_ref().v, 6);
}

// An assignment that throws leaves the target with its old value, on every
// path: same side (the element's own assignment), and across sides through
// a saved copy of the old value or a value built before the old one dies.
TEST_F(Throwing, ResultAssignmentThatThrowsKeepsTheTarget) {
  using R = velk::Result<Fragile, int>;
  struct Case {
    const char *name;
    bool target_ok;
    bool source_ok;
    bool by_move;
  };
  // Each row has an Ok source, since that is the side holding the Fragile that throws; the closing
  // checks on `source` rely on it.
  const Case cases[] = {
      {"Ok onto Ok, copy", true, true, false},
      {"Ok onto Ok, move", true, true, true},
      {"Ok onto Err, copy", false, true, false},
      {"Ok onto Err, move", false, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // For "Ok onto Err, move" the target starts as Err(11) and the source as Ok(20). The move
    // throws before either changes, so 11 and 20 are both read back.
    R target = c.target_ok ? R(velk::Ok(Fragile(10))) : R(velk::Err(11));
    R source = c.source_ok ? R(velk::Ok(Fragile(20))) : R(velk::Err(21));
    Fragile::budget = 0;
    if (c.by_move)
      EXPECT_THROW(target = std::move(source), Injected);
    else
      EXPECT_THROW(target = source, Injected);
    // Restored inside the loop because the next case has to build its own Fragile values.
    Fragile::budget = -1;
    ASSERT_EQ(target.is_ok(), c.target_ok);
    if (c.target_ok)
      EXPECT_EQ(target.value_ref().v, 10);
    else
      EXPECT_EQ(target.error_ref(), 11);
    ASSERT_TRUE(source.is_ok());
    EXPECT_EQ(source.value_ref().v, 20);
  }
}

TEST_F(Throwing, ResultAssignmentAcrossSidesSucceedsWithoutLeaks) {
  using R = velk::Result<Fragile, int>;
  R target = velk::Ok(Fragile(1));
  target = R(velk::Err(2));
  ASSERT_TRUE(target.is_err());
  // Switching to Err must destroy the stored Fragile, and the temporaries used to build it are
  // already gone.
  EXPECT_EQ(Fragile::live, 0);
  R source = velk::Ok(Fragile(3));
  target = source;
  ASSERT_TRUE(target.is_ok());
  EXPECT_EQ(target.value_ref().v, 3);
  // Exactly two remain, one in `target` and one in `source`; a third would be a leftover temporary
  // or saved copy.
  EXPECT_EQ(Fragile::live, 2);
}

TEST_F(Throwing, ResultCopyAcrossSidesBuildsBeforeDestroying) {
  using R = velk::Result<CopyThrows, std::string>;
  R target = velk::Err(std::string("kept"));
  const R source = velk::Ok(CopyThrows(7));
  CopyThrows::armed = true;
  // Had the string been destroyed before the copy was attempted, there would be no "kept" left to
  // find afterwards.
  EXPECT_THROW(target = source, Injected);
  CopyThrows::armed = false;
  ASSERT_TRUE(target.is_err());
  EXPECT_EQ(target.error_ref(), "kept");
  target = source;
  ASSERT_TRUE(target.is_ok());
  EXPECT_EQ(target.value_ref().v, 7);
}

TEST(Option, LvalueUnwrapCopiesAndRvalueUnwrapMovesOut) {
  velk::Option<std::string> o = velk::Some(std::string("text"));
  EXPECT_EQ(o.unwrap(), "text");
  EXPECT_EQ(o.expect("present"), "text");
  EXPECT_EQ(o.unwrap_or("other"), "text");
  ASSERT_TRUE(o.is_some());
  EXPECT_EQ(*o, "text");

  // Moving out leaves None, so a second unwrap panics instead of handing out
  // a moved-from value.
  EXPECT_EQ(std::move(o).unwrap(), "text");
  EXPECT_TRUE(o.is_none());
  // Refills the emptied Option so that the next move out starts from Some again.
  o.insert(std::string("again"));
  EXPECT_EQ(std::move(o).expect("present"), "again");
  EXPECT_TRUE(o.is_none());
  EXPECT_EQ(std::move(o).unwrap_or("fallback"), "fallback");

  velk::Option<MoveOnly> m = velk::Some(MoveOnly(3));
  EXPECT_EQ(std::move(m).unwrap().v, 3);
  EXPECT_TRUE(m.is_none());
}

TEST(Result, LvalueAccessorsCopyAndRvalueAccessorsMoveOut) {
  using R = velk::Result<std::string, std::string>;
  R ok = velk::Ok(std::string("value"));
  R err = velk::Err(std::string("error"));
  EXPECT_EQ(ok.unwrap(), "value");
  // Despite its name, `take_value` copies when called on an lvalue, so `value_ref` below still
  // finds the text.
  EXPECT_EQ(ok.take_value(), "value");
  EXPECT_EQ(err.unwrap_err(), "error");
  EXPECT_EQ(err.take_error(), "error");
  EXPECT_EQ(err.unwrap_or("fallback"), "fallback");
  EXPECT_EQ(ok.value_ref(), "value");
  EXPECT_EQ(err.error_ref(), "error");

  velk::Result<MoveOnly, MoveOnly> m = velk::Ok(MoveOnly(8));
  EXPECT_EQ(std::move(m).unwrap().v, 8);
  // Unlike Option, which turns None, a Result stays on the same side when its value is moved out.
  ASSERT_TRUE(m.is_ok());
  EXPECT_EQ(m.value_ref().v, -1); // the moved-from value stays in place
}

// Every way of moving out of a failed result leaves a result that still
// fails.
TEST(Result, MovedFromFailedResultStillFails) {
  enum class Way { MoveConstruct, MoveAssign, TakeError, UnwrapErr };
  const Way ways[] = {Way::MoveConstruct, Way::MoveAssign, Way::TakeError,
                      Way::UnwrapErr};
  for (Way way : ways) {
    SCOPED_TRACE(static_cast<int>(way));
    using Niche = velk::Result<velk::Unit, WordError>;
    using General = velk::Result<int, MoveOnly>;
    Niche n = velk::Err(WordError{9});
    General g = velk::Err(MoveOnly(9));
    // Both targets start as Ok, so the MoveAssign case has to switch sides as well as carry the
    // error over.
    Niche n_to = velk::Ok();
    General g_to = velk::Ok(0);
    switch (way) {
    // The braces limit the scope of `n2` and `g2`; without them the later case labels would jump
    // past their initialization, which does not compile.
    case Way::MoveConstruct: {
      Niche n2(std::move(n));
      General g2(std::move(g));
      EXPECT_EQ(n2.error_ref().word, 9u);
      EXPECT_EQ(g2.error_ref().v, 9);
      break;
    }
    case Way::MoveAssign:
      n_to = std::move(n);
      g_to = std::move(g);
      EXPECT_EQ(n_to.error_ref().word, 9u);
      EXPECT_EQ(g_to.error_ref().v, 9);
      break;
    case Way::TakeError:
      EXPECT_EQ(std::move(n).take_error().word, 9u);
      EXPECT_EQ(std::move(g).take_error().v, 9);
      break;
    case Way::UnwrapErr:
      EXPECT_EQ(std::move(n).unwrap_err().word, 9u);
      EXPECT_EQ(std::move(g).unwrap_err().v, 9);
      break;
    }
    ASSERT_TRUE(n.is_err());
    // The 9 has left, yet the word now holds a marker that still reads as an error, so a
    // moved-from failure cannot pass for Ok. For `g` the -1 comes from MoveOnly's own move
    // constructor.
    EXPECT_EQ(n.error_ref().word,
              velk::core::result::ZeroNiche<WordError>::MOVED_FROM);
    ASSERT_TRUE(g.is_err());
    EXPECT_EQ(g.error_ref().v, -1);
  }
}

TEST(Result, NicheResultCopiesItsError) {
  using Niche = velk::Result<velk::Unit, WordError>;
  Niche err = velk::Err(WordError{3});
  Niche copy(err);
  Niche ok = velk::Ok();
  // Copying crosses from Ok to Err and leaves the originals alone: `err` still reads 3, not the
  // moved-from marker.
  ok = copy;
  EXPECT_EQ(ok.error_ref().word, 3u);
  EXPECT_EQ(err.error_ref().word, 3u);
  copy = Niche(velk::Ok());
  EXPECT_TRUE(copy.is_ok());
}

} // namespace
