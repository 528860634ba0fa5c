// BoxAny: an owned value known by its type identity, freed exactly once
// whichever way it leaves (dropped, downcast, handed out raw and back).
#include "alloc/src/boxed/any.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>

#include "alloc/src/string.h"
#include "tests/support/catch_panic.h"
#include "tests/support/throwing_element.h"
#include "tests/support/tracked.h"

namespace {

using velk::Box;
using velk::alloc::boxed::BoxAny;
using velk_test::Tracked;

struct Empty {
  static inline int dropped = 0;
  ~Empty() { ++dropped; }
};

TEST(BoxAny, DropsItsValueOnce) {
  Tracked::live = 0;
  {
    BoxAny a = BoxAny::make<Tracked>(4);
    EXPECT_EQ(Tracked::live, 1);
    BoxAny b = static_cast<BoxAny &&>(a);
    EXPECT_FALSE(a.has_value());
    EXPECT_FALSE(a.is<Tracked>());
    EXPECT_TRUE(b.is<Tracked>());
    b = BoxAny::make<Tracked>(5); // the first value is dropped here
    EXPECT_EQ(Tracked::live, 1);
    EXPECT_EQ(b.as_ref().downcast_ref<Tracked>()->v, 5);
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(BoxAny, DowncastHandsOnTheSameBlock) {
  Tracked::live = 0;
  {
    BoxAny b = BoxAny::make<Tracked>(9);
    const void *where = b.as_ref().data;
    auto wrong = static_cast<BoxAny &&>(b).downcast<velk::String>();
    ASSERT_TRUE(wrong.is_err());
    BoxAny back = static_cast<decltype(wrong) &&>(wrong).take_error();
    EXPECT_EQ(back.as_ref().data, where);
    EXPECT_EQ(Tracked::live, 1);
    auto right = static_cast<BoxAny &&>(back).downcast<Tracked>();
    ASSERT_TRUE(right.is_ok());
    EXPECT_FALSE(back.has_value());
    Box<Tracked> typed = static_cast<decltype(right) &&>(right).take_value();
    EXPECT_EQ(typed.get(), where);
    EXPECT_EQ(typed->v, 9);
    EXPECT_EQ(Tracked::live, 1);
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(BoxAny, RawWordsCarryOwnership) {
  Tracked::live = 0;
  velk::core::any::RawAny raw = BoxAny::make<Tracked>(3).into_raw();
  EXPECT_EQ(Tracked::live, 1);
  EXPECT_EQ(raw.vtable->size, sizeof(Tracked));
  EXPECT_EQ(raw.vtable->align, alignof(Tracked));
  EXPECT_EQ(raw.vtable->type_id(), velk::core::any::TypeId::of<Tracked>());
  {
    BoxAny back = BoxAny::from_raw(raw);
    EXPECT_EQ(back.as_ref().downcast_ref<Tracked>()->v, 3);
  }
  EXPECT_EQ(Tracked::live, 0);
  BoxAny nothing = BoxAny::from_raw(velk::core::any::RawAny{nullptr, nullptr});
  EXPECT_FALSE(nothing.has_value());
}

TEST(BoxAny, EmptyValuesTakeNoStorage) {
  Empty::dropped = 0;
  {
    BoxAny e = BoxAny::make<Empty>();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(e.as_ref().data), alignof(Empty));
    EXPECT_EQ(e.as_ref().vtable->size, 0u);
  }
  EXPECT_EQ(Empty::dropped, 1);
}

TEST(BoxAny, TakesABoxWithoutMovingItsValue) {
  Box<velk::String> s = Box<velk::String>::make(velk::String::from("kept"));
  const void *where = s.get();
  BoxAny b = BoxAny::from_box(static_cast<Box<velk::String> &&>(s));
  EXPECT_EQ(b.as_ref().data, where);
  EXPECT_EQ(b.as_ref().downcast_ref<velk::String>()->as_str(),
            velk::Str("kept"));
}

TEST(BoxAny, AFailingConstructorLeavesNothing) {
  namespace throwing = velk_test::throwing;
  throwing::state = throwing::State{};
  throwing::arm(0);
  bool threw = false;
  try {
    BoxAny b = BoxAny::make<throwing::Relocatable>(1);
  } catch (const throwing::Injected &) {
    threw = true;
  }
  throwing::disarm();
  EXPECT_TRUE(threw);
  // The block is freed too: the sanitizer build's leak check sees it.
  EXPECT_EQ(throwing::state.live, 0);
  EXPECT_EQ(throwing::state.corrupt, 0);
}

// A value whose destructor panics: BoxAny may hold it, and dropping it
// through its table under a catch point (what start-up does with the
// payload of a panic of main) lets the panic out and still frees the block.
int panicking_drops = 0;
struct PanicsWhenDropped {
  int value;
  ~PanicsWhenDropped() noexcept(false) {
    ++panicking_drops;
    velk::core::panicking::panic("dropped");
  }
};

TEST(BoxAny, TableDropThatPanicsStillFreesTheBlock) {
  panicking_drops = 0;
  // Built in its block: no temporary whose destructor would panic here.
  BoxAny b = BoxAny::make<PanicsWhenDropped>(3);
  EXPECT_EQ(panicking_drops, 0);
  const velk::core::any::RawAny raw = b.into_raw();
  EXPECT_EQ(static_cast<const PanicsWhenDropped *>(raw.data)->value, 3);
  std::optional<velk_test::CaughtPanic> panic =
      velk_test::catch_panic([&] { raw.vtable->drop(raw.data); });
  ASSERT_TRUE(panic.has_value());
  EXPECT_EQ(panic->message, "dropped");
  EXPECT_EQ(panicking_drops, 1);
  // The block is freed too: the sanitizer build's leak check sees it.
}

} // namespace
