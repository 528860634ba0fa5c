// Vec: element lifetimes, agreement with std::vector over random operation
// sequences, aliasing appends, index contracts and capacity management.
#include "alloc/src/string.h"
#include "alloc/src/vec/vec.h"
#include "tests/support/child_process.h"
#include "tests/support/element_safety_check.h"
#include "tests/support/panic_report.h"
#include "tests/support/tracked.h"

#include <cstdint>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using velk::usize;
using velk::Vec;

using velk_test::Tracked;

// Walks the elements by reference: a copied Tracked would change the live count that the tests
// compare.
std::vector<int> values(const Vec<Tracked> &v) {
  std::vector<int> out;
  for (const Tracked &t : v)
    out.push_back(t.v);
  return out;
}

std::vector<int64_t> values(const Vec<int64_t> &v) {
  return std::vector<int64_t>(v.begin(), v.end());
}

TEST(Vec, EveryElementIsDestroyedOnce) {
  // The counter is static and shared with other tests, so it is set to zero before the exact
  // counts below.
  Tracked::live = 0;
  {
    Vec<Tracked> v;
    for (int i = 0; i < 100; ++i)
      v.push(Tracked(i)); // several regrowths
    EXPECT_EQ(Tracked::live, 100);
    v.truncate(60);
    EXPECT_EQ(Tracked::live, 60);
    // The popped element moves into the Option and is still alive there. The count falls from 60
    // to 59 only once last is reset.
    velk::Option<Tracked> last = v.pop();
    ASSERT_TRUE(last.is_some());
    EXPECT_EQ(last->v, 59);
    last.reset();
    EXPECT_EQ(Tracked::live, 59);
    // Both removed elements live on in these locals until the end of the block, so the total stays
    // 59: 57 in v and 2 outside it.
    Tracked removed = v.remove(10);
    Tracked swapped = v.swap_remove(0);
    EXPECT_EQ(removed.v, 10);
    EXPECT_EQ(swapped.v, 0);
    EXPECT_EQ(Tracked::live, 59);
    Vec<Tracked> tail = v.split_off(40);
    // swap_remove(0) put 58 first; the removal of 10 shifted the rest down.
    std::vector<int> expected_tail;
    // After the pop v holds 0 to 58. Removing index 10 and then swapping 58 into slot 0 leaves 58,
    // 1 to 9, 11 to 57, which is 57 elements. From index 10 on, each value is its index plus one,
    // so the tail split off at 40 begins with 41 and has 17 elements.
    for (int i = 41; i <= 57; ++i)
      expected_tail.push_back(i);
    EXPECT_EQ(values(tail), expected_tail);
    EXPECT_EQ(v.len(), 40u);
    EXPECT_EQ(v[0].v, 58);
    EXPECT_EQ(v[10].v, 11);
    Vec<Tracked> moved = static_cast<Vec<Tracked> &&>(tail);
    EXPECT_EQ(tail.len(), 0u);
    // The 40 elements v held are destroyed and the 17 of the tail take their place; with removed
    // and swapped that makes 19.
    v = static_cast<Vec<Tracked> &&>(moved); // drops v's old elements
    EXPECT_EQ(Tracked::live, 2 + 17);
    v.clear();
    EXPECT_EQ(Tracked::live, 2);
  }
  EXPECT_EQ(Tracked::live, 0);
}

// Applies the same random operations to a Vec and to std::vector and
// compares the contents after every step.
TEST(Vec, AgreesWithStdVectorOnRandomOperations) {
  // std::mt19937 yields the same sequence for a seed on every platform, so a failure can be
  // replayed from the seed and step in its message.
  for (uint32_t seed : {1u, 2u, 3u, 20240601u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    Vec<int64_t> v;
    std::vector<int64_t> oracle;
    for (int step = 0; step < 2000; ++step) {
      int64_t x = static_cast<int64_t>(rng());
      // Three of the nine cases push and case 7 appends up to seven elements, against three that
      // take out one at a time, so the vector tends to grow between the rare truncations.
      switch (rng() % 9) {
      case 0:
      case 1:
      case 2:
        v.push(x);
        oracle.push_back(x);
        break;
      case 3: {
        velk::Option<int64_t> got = v.pop();
        ASSERT_EQ(got.is_some(), !oracle.empty());
        if (!oracle.empty()) {
          EXPECT_EQ(*got, oracle.back());
          oracle.pop_back();
        }
        break;
      }
      case 4: {
        // The + 1 lets the position equal the length, where insert acts as an append. The removals
        // below draw from the size alone, because there the length is already out of range.
        usize at = rng() % (oracle.size() + 1);
        v.insert(at, x);
        oracle.insert(oracle.begin() + static_cast<long>(at), x);
        break;
      }
      case 5:
        if (!oracle.empty()) {
          usize at = rng() % oracle.size();
          EXPECT_EQ(v.remove(at), oracle[at]);
          oracle.erase(oracle.begin() + static_cast<long>(at));
        }
        break;
      case 6:
        if (!oracle.empty()) {
          usize at = rng() % oracle.size();
          EXPECT_EQ(v.swap_remove(at), oracle[at]);
          // The same steps as swap_remove, done after the comparison because that still needs the
          // old oracle[at]. If at is the last index, the element is assigned to itself and then
          // dropped.
          oracle[at] = oracle.back();
          oracle.pop_back();
        }
        break;
      case 7: {
        // Ranges from 0 to 7, so appending an empty slice is covered too.
        usize n = rng() % 8;
        std::vector<int64_t> more(n, x);
        v.extend_from_slice(velk::Slice<const int64_t>(more.data(), n));
        oracle.insert(oracle.end(), more.begin(), more.end());
        break;
      }
      case 8:
        // Truncates in only one of eight of these steps, since the new length may be as low as 0
        // and would otherwise keep the vector short. n may also equal the length, which must
        // change nothing.
        if (rng() % 8 == 0) {
          usize n = rng() % (oracle.size() + 1);
          v.truncate(n);
          oracle.resize(n);
        }
        break;
      }
      // An assertion rather than an expectation: once the two differ, every later step would most
      // likely fail as well and hide the one that caused it.
      ASSERT_EQ(values(v), oracle) << "step " << step;
      ASSERT_GE(v.capacity(), v.len());
    }
  }
}

TEST(Vec, AppendingItsOwnElementsSurvivesRegrowth) {
  Vec<Tracked> v;
  v.push(Tracked(7));
  Tracked::live = 1;
  // Each push below finds the vector full and must copy before moving.
  for (int i = 0; i < 6; ++i) {
    // Fills the spare slots so that the push after the loop has to grow while its argument still
    // refers to an element in the old block. Slot 0 keeps the 7, so the last element must be 7 as
    // well.
    while (v.len() < v.capacity())
      v.push(Tracked(i));
    v.push(v[0]);
  }
  EXPECT_EQ(v[v.len() - 1].v, 7);

  Vec<int64_t> w;
  for (int64_t i = 0; i < 5; ++i)
    w.push(i);
  // Drops the spare capacity, so the append of five more elements cannot fit in place and has to
  // regrow.
  w.shrink_to_fit();
  w.extend_from_slice(w.as_slice()); // source lies in the block that moves
  // The bounds are a start and an end that is left out, so this takes indices 1 and 2 and brings
  // the length from 10 to 12.
  w.extend_from_slice(w.as_slice().subslice(1, 3));
  EXPECT_EQ(values(w),
            (std::vector<int64_t>{0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 1, 2}));
}

TEST(Vec, NonTrivialElementsMoveWithTheirBlock) {
  Vec<velk::String> v;
  for (int i = 0; i < 50; ++i) {
    velk::String s = velk::String::from("item ");
    // The unchecked conversion needs a valid code point, which holds here because i % 26 keeps it
    // between A and Z.
    s.push(velk::core::char_::from_u32_unchecked(
        static_cast<velk::u32>('A' + i % 26)));
    v.push(static_cast<velk::String &&>(s));
  }
  for (int i = 0; i < 50; ++i) {
    std::string expected =
        "item " + std::string(1, static_cast<char>('A' + i % 26));
    EXPECT_EQ(std::string(v[i].as_str().as_ptr(), v[i].len()), expected);
  }
}

TEST(Vec, OverAlignedElementsStayAligned) {
  struct alignas(64) Wide {
    int x;
  };
  Vec<Wide> v;
  for (int i = 0; i < 40; ++i) {
    v.push(Wide{i});
    // Checked after every push because each growth brings a new block, and an allocation that
    // ignored the alignment of 64 might still be aligned by chance now and then.
    ASSERT_EQ(reinterpret_cast<uintptr_t>(v.as_ptr()) % 64, 0u);
  }
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(v[i].x, i);
  v.shrink_to_fit();
  EXPECT_EQ(reinterpret_cast<uintptr_t>(v.as_ptr()) % 64, 0u);
  EXPECT_EQ(v[39].x, 39);
}

TEST(Vec, CapacityManagement) {
  Vec<uint32_t> v;
  EXPECT_EQ(v.capacity(), 0u);
  // Nothing is allocated yet, but the pointer is not null: its address is the element's alignment,
  // 4 here, so it is aligned for the type without pointing at storage.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(v.as_ptr()), alignof(uint32_t));
  v.reserve_exact(3);
  EXPECT_EQ(v.capacity(), 3u);
  // The argument counts elements beyond the length, not beyond the capacity. With length 0 and
  // capacity 3 there is room for one more, so nothing changes.
  v.reserve(1); // room already
  EXPECT_EQ(v.capacity(), 3u);
  for (uint32_t i = 0; i < 3; ++i)
    v.push(i);
  v.reserve(1);
  // The vector is full at 3 and needs 4. Plain reserve grows to at least double, hence 6, where
  // the exact form would stop at 4.
  EXPECT_EQ(v.capacity(), 6u);
  v.shrink_to_fit();
  EXPECT_EQ(v.capacity(), 3u);
  EXPECT_EQ(v.as_slice()[2], 2u);

  // 2^62 elements of 4 bytes are 2^64 bytes, more than a 64-bit size can express. The request must
  // come back as an error and leave the vector as it was.
  auto r = v.try_reserve(usize{1} << 62);
  ASSERT_TRUE(r.is_err());
  EXPECT_TRUE(
      r.error_ref().message().ends_with("exceeded the collection's maximum"));
  EXPECT_EQ(v.capacity(), 3u);
  EXPECT_TRUE(v.try_reserve_exact(10).is_ok());
  // The exact form adds the request to the length, 3 + 10, and does not round up to a doubling.
  EXPECT_EQ(v.capacity(), 13u);
}

TEST(Vec, ConstructionAndAccess) {
  const int64_t items[] = {5, 6, 7};
  Vec<int64_t> a = Vec<int64_t>::from_slice(velk::Slice<const int64_t>(items));
  EXPECT_EQ(a.capacity(), 3u);
  Vec<int64_t> b = a.clone();
  EXPECT_TRUE(a == b);
  // Writing to the clone must not show in a, which proves that the two have separate storage.
  b[0] = 9;
  EXPECT_FALSE(a == b);
  EXPECT_EQ(a[0], 5);
  EXPECT_TRUE(a.get(3).is_none());
  EXPECT_EQ(*a.get(2), 7);
  EXPECT_EQ(values(Vec<int64_t>::from_elem(4, 3)),
            (std::vector<int64_t>{4, 4, 4}));

  // Ownership of the block passes to parts and b is left empty, so b's destructor does not free
  // it. Rebuilding a vector from the same pointer, length and capacity, exactly once, is what gets
  // the elements destroyed and the block freed.
  auto parts = b.into_raw_parts();
  EXPECT_EQ(b.len(), 0u);
  Vec<int64_t> c =
      Vec<int64_t>::from_raw_parts(parts.ptr, parts.length, parts.capacity);
  EXPECT_EQ(values(c), (std::vector<int64_t>{9, 6, 7}));

  int64_t &built = c.emplace(11);
  EXPECT_EQ(built, 11);
  EXPECT_EQ(c.len(), 4u);
}

// Each panic names the call in the child, not a line of the vector's own
// code.
constexpr const char *INDEX_PANIC_CALLER = "[^\n]*child/index_panic\\.cpp";
// Inserting and splitting accept the length itself as an index while both removals do not, which
// is why the messages differ between <= and <. For insert and remove the child uses the first
// index that is refused, 4 and 3.
const velk_test::PanicCase INDEX_PANICS[] = {
    {"insert", "insertion index (is 4) should be <= len (is 3)",
     INDEX_PANIC_CALLER},
    {"remove", "removal index (is 3) should be < len (is 3)",
     INDEX_PANIC_CALLER},
    {"swap_remove", "swap_remove index (is 7) should be < len (is 3)",
     INDEX_PANIC_CALLER},
    {"split_off", "`at` split index (is 5) should be <= len (is 3)",
     INDEX_PANIC_CALLER},
};

TEST(Vec, IndexContractViolationsPanic) {
  velk_test::expect_each_run_panics("alloc_vec_index_panic", INDEX_PANICS);
}

// std::string keeps short text inside itself, so moving its bytes breaks
// it: a Vec of it must move element by element, which the sanitizers watch.
static_assert(!velk::TriviallyRelocatable<std::string>);
static_assert(velk::TriviallyRelocatable<velk::String>);
// A Vec keeps its elements in a separate block, so moving the bytes of the Vec itself leaves them
// where they are, whatever their type. An Option stores its value inline and is therefore
// relocatable only if the value is.
static_assert(velk::TriviallyRelocatable<Vec<std::string>>);
static_assert(velk::TriviallyRelocatable<velk::Option<velk::String>>);
static_assert(!velk::TriviallyRelocatable<velk::Option<std::string>>);

std::vector<std::string> strings(const Vec<std::string> &v) {
  return std::vector<std::string>(v.begin(), v.end());
}

TEST(Vec, ElementsThatPointIntoThemselvesSurviveGrowthAndShifts) {
  std::vector<std::string> oracle;
  Vec<std::string> v;
  for (int i = 0; i < 40; ++i) {
    // Short texts live inside the string, long ones on the heap.
    std::string s = i % 3 == 0
                        ? std::string(40, static_cast<char>('a' + i % 26))
                        : std::to_string(i);
    // Every fourth string goes in at the front, which shifts all elements already there, so
    // strings that point into themselves are moved within the block as well as between blocks.
    if (i % 4 == 1) {
      v.insert(0, s);
      oracle.insert(oracle.begin(), s);
    } else {
      v.push(s);
      oracle.push_back(s);
    }
  }
  EXPECT_EQ(strings(v), oracle);
  EXPECT_EQ(v.remove(3), oracle[3]);
  oracle.erase(oracle.begin() + 3);
  EXPECT_EQ(v.swap_remove(1), oracle[1]);
  oracle[1] = oracle.back();
  oracle.pop_back();
  v.push(v[2]); // an element of its own, through a growth or not
  oracle.push_back(oracle[2]);
  EXPECT_EQ(strings(v), oracle);

  // The 40 strings lost two to the removals and gained one from the push, so 39 are left and the
  // tail receives 19.
  Vec<std::string> tail = v.split_off(20);
  EXPECT_EQ(strings(tail),
            std::vector<std::string>(oracle.begin() + 20, oracle.end()));
  oracle.resize(20);
  v.extend_from_slice(v.as_slice()); // its own elements, growing
  std::vector<std::string> doubled = oracle;
  doubled.insert(doubled.end(), oracle.begin(), oracle.end());
  EXPECT_EQ(strings(v), doubled);
  // Cuts off the second copy, so that v matches the 20 strings of oracle again for the checks that
  // follow.
  v.truncate(20);
  v.shrink_to_fit();
  EXPECT_EQ(v.capacity(), 20u);
  v.reserve_exact(100);
  EXPECT_TRUE(v.try_reserve(1000).is_ok());
  // The clone is taken after the shrink and both reserves, so comparing it with oracle also shows
  // that those relocations kept every string.
  Vec<std::string> copy = v.clone();
  EXPECT_EQ(strings(copy), oracle);
  EXPECT_EQ(strings(Vec<std::string>::from_elem(oracle[0], 3)),
            std::vector<std::string>(3, oracle[0]));
  velk::Option<std::string> last = copy.pop();
  ASSERT_TRUE(last.is_some());
  EXPECT_EQ(*last, oracle.back());
}

// The sweeps of child/element_safety.cpp, in its order, for an element
// relocatable by bytes (whose moves may throw) and one moved only by its
// noexcept move constructor.
struct SweepRow {
  const char *operation;
  // Whether an injected failure can reach the operation for an element of that kind. They differ
  // where the only element operation is a move, which may throw for the first kind and not for the
  // second.
  bool relocatable_can_fail, move_only_can_fail;
};

// The rows that are false for both kinds only destroy or relocate elements, and relocation goes
// either by bytes or through a noexcept move, so there is no point at which a failure could be
// injected.
const SweepRow VEC_SWEEPS[] = {
    {"push_own_element_full", true, true},
    {"push_moved_full", true, true},
    {"emplace_full", true, true},
    {"insert_at_0_full", true, true},
    {"insert_at_2_full", true, true},
    {"insert_at_4_full", true, true},
    {"push_own_element_room", true, true},
    {"push_moved_room", true, true},
    {"emplace_room", true, true},
    {"insert_at_0_room", true, true},
    {"insert_at_2_room", true, true},
    {"insert_at_4_room", true, true},
    {"push_through_growths", true, true},
    // Moving out fails only where moves can.
    {"pop", true, false},
    {"remove", true, false},
    {"swap_remove", true, false},
    {"split_off", false, false},
    {"truncate", false, false},
    {"from_slice", true, true},
    {"from_elem", true, true},
    {"clone", true, true},
    {"equality", true, true},
    {"extend_from_slice_full", true, true},
    {"extend_from_own_slice_full", true, true},
    {"extend_from_slice_room", true, true},
    {"extend_from_own_slice_room", true, true},
    {"reserve", false, false},
    {"reserve_exact", false, false},
    {"try_reserve", false, false},
    {"shrink_to_fit", false, false},
};

TEST(VecElementSafety, EveryOperationSurvivesAFailingElementAtEveryPoint) {
  std::vector<velk_test::element_safety::Expected> expected;
  // Kinds on the outside and operations on the inside, as the child runs them: all 30 rows for
  // relocatable, then the same 30 for move_only. The names must match the child's strings exactly.
  for (const char *kind : {"relocatable", "move_only"})
    for (const SweepRow &row : VEC_SWEEPS)
      expected.push_back({std::string(kind) + "/" + row.operation,
                          std::string(kind) == "relocatable"
                              ? row.relocatable_can_fail
                              : row.move_only_can_fail});
  velk_test::element_safety::expect_child_sweeps("alloc_vec_element_safety",
                                                 expected);
}

} // namespace
