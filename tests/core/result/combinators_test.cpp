// The combinators of Option and Result: what each returns on either side,
// that the callable runs at most once and only when its side is there, the
// value category the value reaches it in, move-only values through the
// rvalue forms, the one-word niche result, and throwing callables and
// elements: at every point where a copy, a move or the callable throws, the
// source is left valid and every element is destroyed exactly once.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/src/option.h"
#include "core/src/result.h"
#include "tests/support/throwing_element.h"
#include "tests/support/word_error.h"

namespace {

using velk::Err;
using velk::None;
using velk::Ok;
using velk::Option;
using velk::Result;
using velk::Some;
using velk::Unit;
using velk_test::WordError;
namespace throwing = velk_test::throwing;

// ---------------------------------------------------------------------------
// Compile time: the combinators are constexpr.

constexpr int plus_one(int x) { return x + 1; }
// Even input is halved and odd input gives None, so a chain shows where it stopped: 8 goes to 4
// and then 2, while 6 goes to 3 and then None.
constexpr Option<int> half(int x) {
  return x % 2 == 0 ? Option<int>(Some(x / 2)) : Option<int>(None);
}
// The error is the odd input itself, so a test can tell which step of a chain failed.
constexpr Result<int, int> checked_half(int x) {
  return x % 2 == 0 ? Result<int, int>(Ok(x / 2)) : Result<int, int>(Err(x));
}

static_assert(Option<int>(Some(2)).map(plus_one).unwrap() == 3);
static_assert(Option<int>(Some(8)).and_then(half).and_then(half).unwrap() == 2);
static_assert(Option<int>(Some(6)).and_then(half).and_then(half).is_none());
// The callable of or_else returns a whole Option, not a bare value: half(4) is Some(2), which
// becomes the result.
static_assert(Option<int>().or_else([] { return half(4); }).unwrap() == 2);
static_assert(Option<int>().ok_or(7).unwrap_err() == 7);
static_assert(Option<int>().unwrap_or_else([] { return 9; }) == 9);
static_assert(Option<int>(Some(4)).is_some_and([](int x) { return x > 3; }));
static_assert(Result<int, int>(Ok(4)).map(plus_one).unwrap() == 5);
static_assert(Result<int, int>(Err(4)).map_err(plus_one).unwrap_err() == 5);
static_assert(Result<int, int>(Ok(12)).and_then(checked_half).unwrap() == 6);
// or_else hands the error to the callable: checked_half(3) sees an odd number and answers Err(3),
// so recovery may itself fail.
static_assert(Result<int, int>(Err(3)).or_else(checked_half).unwrap_err() == 3);
static_assert(Result<int, int>(Err(3)).unwrap_or_else(plus_one) == 4);
static_assert(Result<int, int>(Err(3)).is_err_and([](int e) {
  return e == 3;
}));
// The callable would say true, so the false can come only from the result being an error.
static_assert(!Result<int, int>(Err(3)).is_ok_and([](int) { return true; }));

// ---------------------------------------------------------------------------
// Either side, and how often the callable runs.

// Counts its calls; returns its argument plus `add`.
struct Counting {
  // A pointer, so copies of the functor share one counter and the const call operator can still
  // increment it.
  int *calls;
  int add = 0;
  int operator()(int x) const {
    ++*calls;
    return x + add;
  }
};

// The tally in `calls` is not reset between steps: each check of it is a running total, so a step
// added in the middle shifts the later numbers. With `add` at 10, f(1) is 11.
TEST(OptionCombinators, RunTheCallableOnlyOnTheirSide) {
  int calls = 0;
  const Counting f{&calls, 10};
  const Option<int> some = Some(1);
  const Option<int> none;
  EXPECT_EQ(some.map(f), Option<int>(Some(11)));
  EXPECT_EQ(none.map(f), None);
  EXPECT_EQ(calls, 1);

  EXPECT_EQ(some.and_then([&](int x) { return Option<int>(Some(f(x))); }),
            Option<int>(Some(11)));
  // This callable does not go through f, so the tally moves by one over the three and_then calls,
  // from 1 to 2.
  EXPECT_EQ(some.and_then([](int) { return Option<int>(); }), None);
  EXPECT_EQ(none.and_then([&](int x) { return Option<int>(Some(f(x))); }),
            None);
  EXPECT_EQ(calls, 2);

  // f(5) is 15, which cannot be mistaken for the 1 held by `some`.
  auto fallback = [&] { return Option<int>(Some(f(5))); };
  EXPECT_EQ(some.or_else(fallback), Option<int>(Some(1)));
  EXPECT_EQ(none.or_else(fallback), Option<int>(Some(15)));
  EXPECT_EQ(calls, 3);

  EXPECT_EQ(some.ok_or(std::string("none")).value_ref(), 1);
  EXPECT_EQ(none.ok_or(std::string("none")).error_ref(), "none");
  // f(0) is 10, hence the text "10". The tally is checked after the Some side as well, to show
  // that the error is not built when there is a value.
  auto make_error = [&] { return std::to_string(f(0)); };
  EXPECT_EQ(some.ok_or_else(make_error).value_ref(), 1);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(none.ok_or_else(make_error).error_ref(), "10");
  EXPECT_EQ(calls, 4);

  // f(-10) is 0, a fallback distinct from the held 1.
  auto zero = [&] { return f(-10); };
  EXPECT_EQ(some.unwrap_or_else(zero), 1);
  EXPECT_EQ(none.unwrap_or_else(zero), 0);
  EXPECT_EQ(calls, 5);

  // The predicate counts through f: 1 gives 11 and passes, -1 gives 9 and fails. The empty option
  // does not reach it, so three queries add two calls, from 5 to 7.
  auto positive = [&](int x) { return f(x) > 10; };
  EXPECT_TRUE(some.is_some_and(positive));
  EXPECT_FALSE(none.is_some_and(positive));
  EXPECT_FALSE(Option<int>(Some(-1)).is_some_and(positive));
  EXPECT_EQ(calls, 7);
}

TEST(ResultCombinators, RunTheCallableOnlyOnTheirSide) {
  using R = Result<int, std::string>;
  int calls = 0;
  const Counting f{&calls, 10};
  const R ok = Ok(1);
  const R err = Err(std::string("bad"));
  // Counts by hand because f takes an int. It returns a size_t, so map_err with it also changes
  // the error type of the result.
  auto len = [&](const std::string &e) {
    ++calls;
    return e.size();
  };

  EXPECT_EQ(ok.map(f).value_ref(), 11);
  EXPECT_EQ(err.map(f).error_ref(), "bad");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ok.map_err(len).value_ref(), 1);
  EXPECT_EQ(err.map_err(len).error_ref(), 3u);
  EXPECT_EQ(calls, 2);

  // Three and_then calls follow but two of them run this: 4 gives 2, 1 gives "odd", and `err`
  // keeps its own "bad". The tally goes from 2 to 4.
  auto halve = [&](int x) -> R {
    ++calls;
    if (x % 2 != 0)
      return Err(std::string("odd"));
    return Ok(x / 2);
  };
  EXPECT_EQ(R(Ok(4)).and_then(halve).value_ref(), 2);
  EXPECT_EQ(ok.and_then(halve).error_ref(), "odd");
  EXPECT_EQ(err.and_then(halve).error_ref(), "bad");
  EXPECT_EQ(calls, 4);

  // Returns a result with a different error type, int instead of string. On the Ok side the value
  // has to be carried over into that new type without a call.
  auto recover = [&](const std::string &e) -> Result<int, int> {
    ++calls;
    if (e == "bad")
      return Ok(0);
    return Err(static_cast<int>(e.size()));
  };
  EXPECT_EQ(ok.or_else(recover).value_ref(), 1);
  EXPECT_EQ(err.or_else(recover).value_ref(), 0);
  // "worse" is not "bad", so the recovery fails in turn with the length of the text, 5.
  EXPECT_EQ(R(Err(std::string("worse"))).or_else(recover).error_ref(), 5);
  EXPECT_EQ(calls, 6);

  // Wraps len, which does the counting, and casts so that the fallback has the value type, int.
  auto length = [&](const std::string &e) { return static_cast<int>(len(e)); };
  EXPECT_EQ(ok.unwrap_or_else(length), 1);
  EXPECT_EQ(err.unwrap_or_else(length), 3);
  EXPECT_EQ(calls, 7);

  EXPECT_TRUE(ok.is_ok_and([&](int x) { return f(x) == 11; }));
  EXPECT_FALSE(err.is_ok_and([&](int x) { return f(x) == 11; }));
  EXPECT_TRUE(
      err.is_err_and([&](const std::string &e) { return len(e) == 3; }));
  EXPECT_FALSE(
      ok.is_err_and([&](const std::string &e) { return len(e) == 3; }));
  EXPECT_EQ(calls, 9);
}

// ---------------------------------------------------------------------------
// Value categories.

enum class Kind { Lvalue, ConstLvalue, Rvalue };

// Tells how it was handed its argument.
struct WhichKind {
  // Overload resolution does the work here. A plain lvalue prefers this form to the forwarding
  // T&&, being more specialised; a const lvalue picks const T& for the same reason; an rvalue
  // binds best to T&&. Dropping one overload would let another silently take its arguments.
  template <class T> Kind operator()(T &) const { return Kind::Lvalue; }
  template <class T> Kind operator()(const T &) const {
    return Kind::ConstLvalue;
  }
  template <class T> Kind operator()(T &&) const { return Kind::Rvalue; }
};

TEST(Combinators, HandTheValueOverInTheCategoryOfTheSource) {
  const WhichKind kind;
  // The parameter has a name and is therefore an lvalue inside the body, whatever was passed, so
  // this helper suits only the lvalue check below.
  auto as_option = [&](auto &&x) { return Option<Kind>(Some(kind(x))); };
  Option<std::string> o = Some(std::string("x"));
  const Option<std::string> &co = o;
  EXPECT_EQ(o.map(kind), Option<Kind>(Some(Kind::Lvalue)));
  EXPECT_EQ(co.map(kind), Option<Kind>(Some(Kind::ConstLvalue)));
  // std::move is only a cast, and `kind` takes a reference, so the string is not moved out. The
  // later lines rely on `o` still holding a value.
  EXPECT_EQ(std::move(o).map(kind), Option<Kind>(Some(Kind::Rvalue)));
  // A parameter of type auto& does not bind to a non-const rvalue, so this also fails to compile
  // if the lvalue form hands over an rvalue.
  EXPECT_EQ(o.and_then([&](auto &x) { return as_option(x); }),
            Option<Kind>(Some(Kind::Lvalue)));
  // The forward restores the category that the named parameter lost; without it `kind` would
  // report an lvalue.
  EXPECT_EQ(std::move(o).and_then([&](auto &&x) {
    return Option<Kind>(Some(kind(std::forward<decltype(x)>(x))));
  }),
            Option<Kind>(Some(Kind::Rvalue)));
  EXPECT_TRUE(std::move(o).is_some_and([&](auto &&x) {
    return kind(std::forward<decltype(x)>(x)) == Kind::Rvalue;
  }));

  using R = Result<std::string, std::string>;
  R ok = Ok(std::string("v"));
  R err = Err(std::string("e"));
  const R &cok = ok;
  const R &cerr = err;
  EXPECT_EQ(ok.map(kind).value_ref(), Kind::Lvalue);
  EXPECT_EQ(cok.map(kind).value_ref(), Kind::ConstLvalue);
  EXPECT_EQ(std::move(ok).map(kind).value_ref(), Kind::Rvalue);
  EXPECT_EQ(err.map_err(kind).error_ref(), Kind::Lvalue);
  EXPECT_EQ(cerr.map_err(kind).error_ref(), Kind::ConstLvalue);
  EXPECT_EQ(std::move(err).map_err(kind).error_ref(), Kind::Rvalue);
  EXPECT_TRUE(std::move(err).is_err_and([&](auto &&e) {
    return kind(std::forward<decltype(e)>(e)) == Kind::Rvalue;
  }));

  // An lvalue form mutates through the reference it hands out.
  Option<int> counter = Some(1);
  (void)counter.map([](int &x) { return ++x; });
  // The callable returns a plain int, so the discarded option holds a copy; the 2 seen here was
  // written through the reference.
  EXPECT_EQ(counter, Option<int>(Some(2)));
  // A callable returning an lvalue reference gives a borrowing option.
  struct Pair {
    int a, b;
  };
  Option<Pair> p = Some(Pair{1, 2});
  // The explicit return type matters: without it the lambda would return an int by value and there
  // would be nothing to borrow. The result refers into `p`, which has to outlive it.
  Option<int &> b = p.map([](Pair &q) -> int & { return q.b; });
  ASSERT_TRUE(b.is_some());
  // Comparing addresses proves that the reference reaches the original member and not a copy with
  // the same value.
  EXPECT_EQ(&b.unwrap(), &p->b);
  EXPECT_EQ(b.map([](int &x) { return x * 10; }), Option<int>(Some(20)));
}

// ---------------------------------------------------------------------------
// Move-only values.

// Move-only, counting the live instances; a moved-from one holds -1.
struct Owned {
  static inline int live = 0;
  int v;
  explicit Owned(int x) : v(x) { ++live; }
  // A moved-from object still gets destroyed, so the move counts a new instance and leaves the old
  // one counted. The -1 marks the source for the checks below.
  Owned(Owned &&o) noexcept : v(o.v) {
    o.v = -1;
    ++live;
  }
  // With no assignment, the combinators can only pass the value on by constructing it.
  Owned &operator=(Owned &&) = delete;
  ~Owned() { --live; }
};

class MoveOnly : public testing::Test {
protected:
  // The count is static and shared by the tests of this fixture, so each starts it from zero.
  void SetUp() override { Owned::live = 0; }
  // Runs after the locals of the test body are gone, so the count must be back at zero: above it
  // something was not destroyed, below it something was destroyed twice.
  void TearDown() override {
    EXPECT_EQ(Owned::live, 0) << "an Owned leaked or died twice";
  }
};

TEST_F(MoveOnly, OptionRvalueFormsMoveTheValueThrough) {
  // Takes its argument by value, so the parameter is move-constructed from the element inside the
  // option. That move is what leaves -1 behind in the source.
  auto grow = [](Owned o) { return Owned(o.v * 10); };
  Option<Owned> a = Some(Owned(1));
  Option<Owned> mapped = std::move(a).map(grow);
  EXPECT_EQ(mapped->v, 10);
  ASSERT_TRUE(a.is_some());
  EXPECT_EQ(a->v, -1); // handed over and moved from by the callable

  Option<Owned> b = Some(Owned(2));
  Option<Owned> chained = std::move(b).and_then(
      [](Owned o) { return Option<Owned>(Some(Owned(o.v + 1))); });
  EXPECT_EQ(chained->v, 3);

  Option<Owned> c = Some(Owned(4));
  // ok_or takes a ready-made error, so Owned(0) is built although it is not needed; it too must be
  // destroyed for the count to balance.
  Result<Owned, Owned> r = std::move(c).ok_or(Owned(0));
  EXPECT_EQ(r.value_ref().v, 4);
  Result<Owned, Owned> e = Option<Owned>().ok_or(Owned(5));
  EXPECT_EQ(e.error_ref().v, 5);
  Result<Owned, Owned> lazy =
      Option<Owned>().ok_or_else([] { return Owned(6); });
  EXPECT_EQ(lazy.error_ref().v, 6);

  Option<Owned> d = Some(Owned(7));
  Owned taken = std::move(d).unwrap_or_else([] { return Owned(0); });
  EXPECT_EQ(taken.v, 7);
  EXPECT_TRUE(d.is_none()); // as unwrap leaves it

  Option<Owned> kept = Some(Owned(8));
  Option<Owned> same =
      std::move(kept).or_else([] { return Option<Owned>(Some(Owned(0))); });
  EXPECT_EQ(same->v, 8);
  // Unlike map, which leaves the source holding a moved-from value, the rvalue or_else empties it.
  EXPECT_TRUE(kept.is_none());

  // The lvalue forms that only borrow work on a move-only value too.
  Option<Owned> f = Some(Owned(9));
  EXPECT_TRUE(f.is_some_and([](const Owned &o) { return o.v == 9; }));
  // Owned cannot be copied, so this compiles only if the lvalue form passes a reference and makes
  // no copy of the element.
  EXPECT_EQ(f.map([](const Owned &o) { return o.v; }), Option<int>(Some(9)));
}

TEST_F(MoveOnly, ResultRvalueFormsMoveBothSidesThrough) {
  using R = Result<Owned, Owned>;
  R ok = Ok(Owned(1));
  R mapped = std::move(ok).map([](Owned o) { return Owned(o.v + 1); });
  EXPECT_EQ(mapped.value_ref().v, 2);
  R err = Err(Owned(3));
  R passed = std::move(err).map([](Owned o) { return Owned(o.v + 1); });
  // The callable would have made this 4; 3 shows that the error passed by untouched.
  EXPECT_EQ(passed.error_ref().v, 3);
  EXPECT_EQ(err.error_ref().v, -1); // moved into the new result

  R err2 = Err(Owned(4));
  R relabelled =
      std::move(err2).map_err([](Owned o) { return Owned(o.v * 2); });
  EXPECT_EQ(relabelled.error_ref().v, 8);
  // Both sides have the same type, so the compiler would not catch a mix-up of them. The callable
  // switches sides on purpose, and the 5 has to turn up as an error.
  R chained =
      R(Ok(Owned(5))).and_then([](Owned o) { return R(Err(std::move(o))); });
  EXPECT_EQ(chained.error_ref().v, 5);
  R recovered =
      R(Err(Owned(6))).or_else([](Owned o) { return R(Ok(Owned(o.v))); });
  EXPECT_EQ(recovered.value_ref().v, 6);
  Owned v =
      R(Err(Owned(7))).unwrap_or_else([](Owned o) { return Owned(-o.v); });
  // The sign flip tells the callable's result from the original 7 and from the -1 of a moved-from
  // object.
  EXPECT_EQ(v.v, -7);
  EXPECT_TRUE(R(Ok(Owned(8))).is_ok_and([](Owned o) { return o.v == 8; }));
  EXPECT_TRUE(R(Err(Owned(9))).is_err_and([](Owned o) { return o.v == 9; }));
}

// ---------------------------------------------------------------------------
// The one-word result.

TEST(NicheResultCombinators, KeepReportingAnErrorAfterHandingItOver) {
  using R = Result<Unit, WordError>;
  // Equal sizes leave no room for a separate flag: success or error has to be read from the word
  // itself. That is why the moved-from sources are checked further down.
  static_assert(sizeof(R) == sizeof(WordError));
  const R ok = Ok();
  const R err = Err(WordError{5});
  int calls = 0;
  // The success side carries no data, yet the callable still receives a Unit argument.
  auto seven = [&](Unit) {
    ++calls;
    return 7;
  };
  EXPECT_EQ(ok.map(seven).value_ref(), 7);
  EXPECT_EQ(err.map(seven).error_ref().word, 5u);
  EXPECT_EQ(calls, 1);
  auto word = [](const WordError &e) { return e.word; };
  Result<Unit, velk::u64> plain = err.map_err(word);
  EXPECT_EQ(plain.error_ref(), 5u);
  EXPECT_TRUE(ok.map_err(word).is_ok());
  // Fails with 9, so the two checks differ: `ok` takes on the new error 9, while `err` keeps its
  // 5.
  auto check = [](Unit) -> R { return Err(WordError{9}); };
  EXPECT_EQ(ok.and_then(check).error_ref().word, 9u);
  EXPECT_EQ(err.and_then(check).error_ref().word, 5u);
  // Recovers from error 5 alone and passes others back unchanged.
  auto retry = [](const WordError &e) -> R {
    if (e.word == 5)
      return Ok();
    return Err(e);
  };
  EXPECT_TRUE(err.or_else(retry).is_ok());
  EXPECT_TRUE(ok.or_else(retry).is_ok());
  EXPECT_TRUE(ok.is_ok_and([](Unit) { return true; }));
  EXPECT_TRUE(err.is_err_and([](const WordError &e) { return e.word == 5; }));
  // The returned Unit says nothing about whether the callable ran, so the error it received is
  // recorded here.
  velk::u64 seen = 0;
  (void)err.unwrap_or_else([&](const WordError &e) {
    seen = e.word;
    return Unit{};
  });
  EXPECT_EQ(seen, 5u);

  // The rvalue forms hand the error over and leave the source an error.
  R a = Err(WordError{6});
  Result<Unit, velk::u64> moved =
      std::move(a).map_err([](WordError e) { return e.word; });
  EXPECT_EQ(moved.error_ref(), 6u);
  // A move that reset the word to the success pattern would turn the source into Ok.
  EXPECT_TRUE(a.is_err());
  R b = Err(WordError{7});
  EXPECT_TRUE(
      std::move(b).or_else([](WordError) -> R { return Ok(); }).is_ok());
  EXPECT_TRUE(b.is_err());
  R c = Err(WordError{8});
  EXPECT_EQ(std::move(c).map(seven).error_ref().word, 8u);
  EXPECT_TRUE(c.is_err());
}

// ---------------------------------------------------------------------------
// Throwing callables and elements.

// Copyable; its constructions, copies and moves fail on command, and every
// instance checks that it is alive and at home when used or destroyed.
using Elem = throwing::Element<throwing::Move::Throwing,
                               throwing::Relocation::ByMoveOnly>;

// A type of its own, so that the handlers can tell a failing callable from an injected element
// failure; neither test swallows the other's exception.
struct CallableFailed {};

// One combinator applied to a fresh source; returns whether the source
// still holds its side afterwards (the value unchanged for a form that only
// borrows it). `fail_call` makes the callable throw instead of returning.
struct ThrowCase {
  const char *name;
  // A plain function pointer is enough because the case lambdas capture nothing; each run builds
  // its own source.
  bool (*run)(bool fail_call);
};

// Throws before an element exists, so a failing callable adds no instance of its own to the count.
Elem make(bool fail, int v) {
  if (fail)
    throw CallableFailed{};
  return Elem(v);
}

using OptE = Option<Elem>;
using ResE = Result<Elem, Elem>;

bool some_is(const OptE &o, int v) { return o.is_some() && o->get() == v; }
// Sources on this side start at 1. After an rvalue form the value may or may not have been moved
// out before the throw, so both 1 and -1 are accepted; what matters is that the option still holds
// a live element.
bool some_alive(const OptE &o) {
  return o.is_some() && (o->get() == 1 || o->get() == -1);
}
bool ok_is(const ResE &r, int v) {
  return r.is_ok() && r.value_ref().get() == v;
}
bool err_is(const ResE &r, int v) {
  return r.is_err() && r.error_ref().get() == v;
}
// The same tolerance for the error side, whose sources start at 2.
bool err_alive(const ResE &r) {
  return r.is_err() && (r.error_ref().get() == 2 || r.error_ref().get() == -1);
}
bool ok_alive(const ResE &r) {
  return r.is_ok() && (r.value_ref().get() == 1 || r.value_ref().get() == -1);
}

// Cases that may alter their source catch the exception while the source is still in scope, check
// it, and rethrow so that the driver sees the original type. The return value reports the same
// check for a run that completes.
const ThrowCase THROW_CASES[] = {
    {"Option map &",
     [](bool fail) {
       OptE o = Some(Elem(1));
       OptE out = o.map([&](Elem &e) { return make(fail, e.get() + 1); });
       return some_is(o, 1) && some_is(out, 2);
     }},
    {"Option map &&",
     [](bool fail) {
       OptE o = Some(Elem(1));
       try {
         OptE out =
             std::move(o).map([&](Elem e) { return make(fail, e.get() + 1); });
         return some_alive(o) && some_is(out, 2);
       } catch (...) {
         EXPECT_TRUE(some_alive(o));
         throw;
       }
     }},
    {"Option and_then const &",
     [](bool fail) {
       const OptE o = Some(Elem(1));
       OptE out = o.and_then(
           [&](const Elem &e) { return OptE(Some(make(fail, e.get() + 1))); });
       return some_is(o, 1) && some_is(out, 2);
     }},
    {"Option or_else const & on Some",
     [](bool fail) {
       const OptE o = Some(Elem(1));
       // The fallback value 3 would show up if the callable ran; since it must not, a run with
       // `fail` set returns normally with a copy of 1.
       OptE out = o.or_else([&] { return OptE(Some(make(fail, 3))); });
       return some_is(o, 1) && some_is(out, 1);
     }},
    {"Option or_else on None",
     [](bool fail) {
       OptE o;
       OptE out =
           std::move(o).or_else([&] { return OptE(Some(make(fail, 3))); });
       return o.is_none() && some_is(out, 3);
     }},
    {"Option ok_or const &",
     [](bool) {
       // ok_or takes no callable, so the flag is ignored and failures come only from the elements,
       // including the unused Elem(2).
       const OptE o = Some(Elem(1));
       ResE out = o.ok_or(Elem(2));
       return some_is(o, 1) && ok_is(out, 1);
     }},
    {"Option ok_or &&",
     [](bool) {
       OptE o = Some(Elem(1));
       try {
         ResE out = std::move(o).ok_or(Elem(2));
         return some_alive(o) && ok_is(out, 1);
       } catch (...) {
         EXPECT_TRUE(some_alive(o));
         throw;
       }
     }},
    {"Option ok_or_else on None",
     [](bool fail) {
       OptE o;
       ResE out = o.ok_or_else([&] { return make(fail, 2); });
       return o.is_none() && err_is(out, 2);
     }},
    {"Option unwrap_or_else &&",
     [](bool fail) {
       OptE o = Some(Elem(1));
       try {
         Elem out = std::move(o).unwrap_or_else([&] { return make(fail, 2); });
         return o.is_none() && out.get() == 1;
       } catch (...) {
         // Stricter than some_alive: the callable is not needed here, so a failure must leave the
         // value at 1 and not moved from. Only a completed call empties the option.
         EXPECT_TRUE(some_is(o, 1));
         throw;
       }
     }},
    {"Option unwrap_or_else on None",
     [](bool fail) {
       const OptE o;
       Elem out = o.unwrap_or_else([&] { return make(fail, 2); });
       return o.is_none() && out.get() == 2;
     }},
    {"Option is_some_and &&",
     [](bool fail) {
       OptE o = Some(Elem(1));
       try {
         // Two elements take part: the parameter moved out of the option and the one built by
         // `make`. The source may thus already be moved from when the second fails.
         bool yes = std::move(o).is_some_and(
             [&](Elem e) { return make(fail, e.get()).get() == 1; });
         return yes && some_alive(o);
       } catch (...) {
         EXPECT_TRUE(some_alive(o));
         throw;
       }
     }},
    {"Result map & on Ok",
     [](bool fail) {
       ResE r = Ok(Elem(1));
       ResE out = r.map([&](Elem &e) { return make(fail, e.get() + 1); });
       return ok_is(r, 1) && ok_is(out, 2);
     }},
    {"Result map & on Err",
     [](bool fail) {
       ResE r = Err(Elem(2));
       ResE out = r.map([&](Elem &e) { return make(fail, e.get() + 1); });
       return err_is(r, 2) && err_is(out, 2);
     }},
    {"Result map && on Err",
     [](bool fail) {
       ResE r = Err(Elem(2));
       try {
         // An error skips the callable, so only the moves of the error into the new result can
         // throw.
         ResE out =
             std::move(r).map([&](Elem e) { return make(fail, e.get()); });
         return err_alive(r) && err_is(out, 2);
       } catch (...) {
         EXPECT_TRUE(err_alive(r));
         throw;
       }
     }},
    {"Result map_err const & on Ok",
     [](bool fail) {
       const ResE r = Ok(Elem(1));
       ResE out = r.map_err([&](const Elem &e) { return make(fail, e.get()); });
       return ok_is(r, 1) && ok_is(out, 1);
     }},
    {"Result map_err && on Err",
     [](bool fail) {
       ResE r = Err(Elem(2));
       try {
         ResE out = std::move(r).map_err(
             [&](Elem e) { return make(fail, e.get() + 1); });
         return err_alive(r) && err_is(out, 3);
       } catch (...) {
         EXPECT_TRUE(err_alive(r));
         throw;
       }
     }},
    {"Result and_then && on Ok",
     [](bool fail) {
       ResE r = Ok(Elem(1));
       try {
         // The new element travels from `make` through Ok into the returned result; constructions
         // and moves on that path are further points of failure.
         ResE out = std::move(r).and_then(
             [&](Elem e) { return ResE(Ok(make(fail, e.get() + 1))); });
         return ok_alive(r) && ok_is(out, 2);
       } catch (...) {
         EXPECT_TRUE(ok_alive(r));
         throw;
       }
     }},
    {"Result or_else const & on Err",
     [](bool fail) {
       const ResE r = Err(Elem(2));
       ResE out = r.or_else(
           [&](const Elem &e) { return ResE(Ok(make(fail, e.get() + 1))); });
       return err_is(r, 2) && ok_is(out, 3);
     }},
    {"Result or_else && on Ok",
     [](bool fail) {
       ResE r = Ok(Elem(1));
       try {
         ResE out = std::move(r).or_else(
             [&](Elem e) { return ResE(Err(make(fail, e.get()))); });
         return ok_alive(r) && ok_is(out, 1);
       } catch (...) {
         EXPECT_TRUE(ok_alive(r));
         throw;
       }
     }},
    {"Result unwrap_or_else const & on Err",
     [](bool fail) {
       const ResE r = Err(Elem(2));
       // 2 + 5 is 7, which matches neither the source nor a moved-from value.
       Elem out = r.unwrap_or_else(
           [&](const Elem &e) { return make(fail, e.get() + 5); });
       return err_is(r, 2) && out.get() == 7;
     }},
    {"Result is_err_and &&",
     [](bool fail) {
       ResE r = Err(Elem(2));
       try {
         bool yes = std::move(r).is_err_and(
             [&](Elem e) { return make(fail, e.get()).get() == 2; });
         return yes && err_alive(r);
       } catch (...) {
         EXPECT_TRUE(err_alive(r));
         throw;
       }
     }},
};

class ThrowingCombinators : public testing::Test {
protected:
  void SetUp() override { throwing::state = throwing::State{}; }
  // Also runs when a fatal assertion leaves the test early, so no pending failure reaches the next
  // test.
  void TearDown() override { throwing::disarm(); }
  // Call this after a case has returned or unwound: its locals count as live until then.
  static void expect_clean() {
    EXPECT_EQ(throwing::state.live, 0) << "an element leaked or died twice";
    EXPECT_EQ(throwing::state.corrupt, 0) << "an element was used when dead";
  }
};

// The callable throws: the exception passes and the source is intact.
TEST_F(ThrowingCombinators, ACallableThatThrowsLeavesTheSourceValid) {
  for (const ThrowCase &c : THROW_CASES) {
    SCOPED_TRACE(c.name);
    bool threw = false, held = false;
    try {
      // Only CallableFailed is caught below; another exception would escape and fail the test.
      held = c.run(true);
    } catch (const CallableFailed &) {
      threw = true;
    }
    // Forms whose side does not call the callable return normally.
    if (!threw) {
      EXPECT_TRUE(held);
    }
    expect_clean();
  }
}

// Every copy, move and construction in turn fails: the exception passes,
// the source stays valid (checked inside the cases), and nothing leaks or
// dies twice.
TEST_F(ThrowingCombinators, AnElementThatThrowsAtAnyPointLeavesTheSourceValid) {
  for (const ThrowCase &c : THROW_CASES) {
    SCOPED_TRACE(c.name);
    long points = 0;
    // Moves the failure one operation further each round until a run gets through. If a case
    // performs three operations that can fail, rounds 0 to 2 throw, round 3 completes, and
    // `points` ends at 3.
    for (long k = 0;; ++k) {
      // Only this counter is reset per round. The live and corrupt counts carry over, so a leak in
      // one round keeps showing in the later ones.
      throwing::state.injected = 0;
      bool completed = false;
      try {
        // Failures while a case builds its source count too: they must
        // leave nothing behind either.
        throwing::arm(k);
        completed = c.run(false);
      } catch (const throwing::Injected &) {
      }
      throwing::disarm();
      expect_clean();
      // No failure was injected, so this run went past the last operation. It must then have
      // returned true, which also confirms the case's own check of its source.
      if (throwing::state.injected == 0) {
        EXPECT_TRUE(completed);
        break;
      }
      ++points;
      // Bounds the loop in case failures keep being injected; the fatal assertion ends the whole
      // test.
      ASSERT_LT(k, 50) << "the operation never completes";
    }
    // Guards against an empty pass: with no injected failure the loop would end at once without
    // testing anything.
    EXPECT_GT(points, 0) << "no element operation was ever made to fail";
  }
}

} // namespace
