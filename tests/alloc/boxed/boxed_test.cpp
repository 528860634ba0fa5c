// Box: ownership of one heap value or an exactly-sized array, and boxes that
// need no storage.
#include "alloc/src/boxed.h"

#include <cstdint>
#include <gtest/gtest.h>

#include "tests/support/element_safety_check.h"
#include "tests/support/tracked.h"

namespace {

using velk::Box;
using velk_test::Tracked;

// An empty class with observable construction and destruction.
struct Marker {
  static inline int made = 0, dropped = 0;
  Marker() { ++made; }
  ~Marker() { ++dropped; }
};
struct alignas(32) EmptyAligned {};

uintptr_t address(const void *p) { return reinterpret_cast<uintptr_t>(p); }

TEST(Box, OwnsOneValue) {
  Tracked::live = 0;
  {
    Box<Tracked> a = Box<Tracked>::make(5);
    EXPECT_EQ(a->v, 5);
    EXPECT_EQ(Tracked::live, 1);
    Box<Tracked> b = static_cast<Box<Tracked> &&>(a);
    EXPECT_EQ(a.get(), nullptr);
    EXPECT_EQ((*b).v, 5);
    Tracked *raw = b.into_raw();
    EXPECT_EQ(Tracked::live, 1);
    Box<Tracked> c = Box<Tracked>::from_raw(raw);
    c = Box<Tracked>::make(6); // the first value is dropped
    EXPECT_EQ(Tracked::live, 1);
    EXPECT_EQ(c->v, 6);
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(Box, OverAlignedValuesAreAligned) {
  struct alignas(128) Wide {
    int x;
  };
  Box<Wide> w = Box<Wide>::make(Wide{3});
  EXPECT_EQ(address(w.get()) % 128, 0u);
  EXPECT_EQ(w->x, 3);
  Box<uint64_t> zero = Box<uint64_t>::make();
  EXPECT_EQ(*zero, 0u); // value-initialised
}

TEST(Box, EmptyValuesTakeNoStorage) {
  Marker::made = Marker::dropped = 0;
  {
    Box<Marker> m = Box<Marker>::make();
    EXPECT_EQ(address(m.get()), alignof(Marker));
    EXPECT_EQ(Marker::made, 1);
    Box<EmptyAligned> e = Box<EmptyAligned>::make();
    EXPECT_EQ(address(e.get()), 32u);
  }
  EXPECT_EQ(Marker::dropped, 1);
  EXPECT_EQ(velk::alloc::alloc::exchange_malloc(0, 64),
            reinterpret_cast<velk::u8 *>(uintptr_t{64}));
}

TEST(BoxSlice, TakesAVectorsElementsExactly) {
  Tracked::live = 0;
  {
    velk::Vec<Tracked> v = velk::Vec<Tracked>::with_capacity(10);
    for (int i = 0; i < 3; ++i)
      v.push(Tracked(i));
    Box<Tracked[]> b =
        Box<Tracked[]>::from_vec(static_cast<velk::Vec<Tracked> &&>(v));
    EXPECT_EQ(v.len(), 0u);
    ASSERT_EQ(b.len(), 3u);
    EXPECT_EQ(b[2].v, 2);
    EXPECT_EQ(Tracked::live, 3);
    velk::Vec<Tracked> back = b.into_vec();
    EXPECT_EQ(back.capacity(), 3u);
    EXPECT_EQ(back[1].v, 1);
    EXPECT_TRUE(b.is_empty());
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(BoxSlice, EmptyArrayHoldsTheAlignment) {
  velk::Vec<uint64_t> v = velk::Vec<uint64_t>::with_capacity(4);
  Box<uint64_t[]> b =
      Box<uint64_t[]>::from_vec(static_cast<velk::Vec<uint64_t> &&>(v));
  EXPECT_EQ(b.len(), 0u);
  EXPECT_EQ(address(b.as_ptr()), alignof(uint64_t));
  velk::Vec<uint64_t> back = b.into_vec();
  EXPECT_EQ(back.capacity(), 0u);
}

// The sweeps of child/element_safety.cpp, each for an element relocatable
// by bytes and one moved only by its noexcept move constructor: a failing
// constructor, copy or move frees the block and leaves no instance.
TEST(BoxElementSafety, MakeSurvivesAFailingElementAtEveryPoint) {
  const char *operations[] = {"make_from_value", "make_copy", "make_moved",
                              "make_vec_copy", "slice_from_vec"};
  std::vector<velk_test::element_safety::Expected> expected;
  for (const char *kind : {"relocatable", "move_only"})
    for (const char *operation : operations)
      expected.push_back({std::string(kind) + "/" + operation, true});
  velk_test::element_safety::expect_child_sweeps("alloc_boxed_element_safety",
                                                 expected);
}

} // namespace
