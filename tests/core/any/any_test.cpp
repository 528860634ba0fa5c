// TypeId, AnyRef and RawAny: identities that never confuse two types, also
// types spelled alike in different translation units, and borrowed access
// by type.
#include "core/src/any.h"

#include <gtest/gtest.h>

#include "alloc/src/string.h"
#include "core/src/str/str.h"
#include "tests/core/any/type_twins.h"

namespace {

using velk::core::any::AnyRef;
using velk::core::any::AnyVTable;
using velk::core::any::TypeId;

// The other unit has a class with this name and body in its own anonymous namespace. Internal
// linkage makes them two types, so an identity built from the spelling alone would confuse them.
struct Twin {
  long y;
};

// Empty, so that instances differ in nothing but their argument.
template <class T> struct Wrap {};
enum class Colour { Red };

// This function and the next each declare a class called Local. They are separate types because
// each belongs to its function, even within one unit.
TypeId local_twin_here() {
  struct Local {};
  return TypeId::of<Local>();
}
TypeId other_local_twin_here() {
  struct Local {};
  return TypeId::of<Local>();
}

} // namespace

// Declared outside the anonymous namespace on purpose: with external linkage and the same
// definition in both units, it is one type for the whole program.
struct GlobalTwin {};

namespace {

TEST(TypeId, DistinctTypesDiffer) {
  // No two entries are the same type. Some are close neighbours: `int *` and `const int *` differ
  // only in a const below the top level, which counts, and Wrap<Wrap<int>> differs from Wrap<int>
  // only in nesting.
  const TypeId ids[] = {
      TypeId::of<int>(),
      TypeId::of<unsigned>(),
      TypeId::of<long>(),
      TypeId::of<int *>(),
      TypeId::of<const int *>(),
      TypeId::of<int[2]>(),
      TypeId::of<velk::Str>(),
      TypeId::of<velk::String>(),
      TypeId::of<Wrap<int>>(),
      TypeId::of<Wrap<unsigned>>(),
      TypeId::of<Wrap<Wrap<int>>>(),
      TypeId::of<Colour>(),
      TypeId::of<velk_test_any::Shared>(),
      TypeId::of<Twin>(),
      local_twin_here(),
      other_local_twin_here(),
  };
  constexpr size_t N = sizeof ids / sizeof ids[0];
  // Compares every ordered pair, so equality is tried in both directions, and the diagonal checks
  // that an identity equals itself.
  for (size_t i = 0; i < N; ++i)
    for (size_t j = 0; j < N; ++j) {
      SCOPED_TRACE(testing::Message() << i << " against " << j);
      if (i == j)
        EXPECT_EQ(ids[i], ids[j]);
      else
        EXPECT_NE(ids[i], ids[j]);
    }
}

// The qualifiers sit on the type itself here; a const behind a pointer is a different case and
// keeps the types apart.
TEST(TypeId, IgnoresTopLevelConstAndVolatile) {
  EXPECT_EQ(TypeId::of<const velk::Str>(), TypeId::of<velk::Str>());
  EXPECT_EQ(TypeId::of<volatile int>(), TypeId::of<int>());
}

// Each lambda expression has a closure type of its own, even when the text is identical. decltype
// names that type without calling anything.
TEST(TypeId, LambdasOfOneFunctionDiffer) {
  auto first = [] {};
  auto second = [] {};
  EXPECT_NE(TypeId::of<decltype(first)>(), TypeId::of<decltype(second)>());
  EXPECT_EQ(TypeId::of<decltype(first)>(), TypeId::of<decltype(first)>());
}

// The two sides are computed in different object files, so identity cannot depend on something
// private to one unit.
TEST(TypeId, OneTypeAgreesAcrossUnits) {
  EXPECT_EQ(TypeId::of<velk_test_any::Shared>(),
            velk_test_any::shared_from_other_unit());
}

TEST(TypeId, LookalikesOfAnotherUnitDiffer) {
  // Each pair is spelled the same in both units, but they are two types.
  EXPECT_NE(TypeId::of<Twin>(),
            velk_test_any::anonymous_twin_from_other_unit());
  EXPECT_NE(local_twin_here(), velk_test_any::local_twin_from_other_unit());
  EXPECT_NE(other_local_twin_here(),
            velk_test_any::local_twin_from_other_unit());
  // Both sides are of this unit; the comparison with the other unit's GlobalTwin is made in the
  // table test further down.
  EXPECT_EQ(TypeId::of<GlobalTwin>(), TypeId::of<GlobalTwin>());
}

// The same lookalikes of the other unit on this side.
TypeId local_inner_here() {
  // Inner is not declared directly in the function, but it inherits the locality of the class
  // around it.
  struct Local {
    struct Inner {};
  };
  return TypeId::of<Local::Inner>();
}
// The template is global and shared by both units; the local argument alone makes this
// specialisation a type of this function.
TypeId wrapped_local_here() {
  struct Local {};
  return TypeId::of<GlobalWrap<Local>>();
}
TypeId local_enum_here() {
  enum Local { ZERO };
  return TypeId::of<Local>();
}

// Each row pairs an identity computed in this unit with one returned by the other. A row expects
// equality where both units name one entity, and inequality where a function-local type is
// involved, be it directly, as an enclosing class or as a template argument.
TEST(TypeId, OneTypeAcrossUnitsUnlessLocalToAFunction) {
  // Every pair is spelled alike in both units. GCC spells the local ones
  // with their function; clang spells them as bare as the global ones.
  struct Pair {
    const char *what;
    TypeId here;
    TypeId there;
    bool same;
  };
  const Pair pairs[] = {
      {"class of the global namespace", TypeId::of<GlobalTwin>(),
       velk_test_any::global_twin_from_other_unit(), true},
      {"global template over it", TypeId::of<GlobalWrap<GlobalTwin>>(),
       velk_test_any::global_wrap_from_other_unit(), true},
      {"enumeration of the global namespace", TypeId::of<GlobalEnum>(),
       velk_test_any::global_enum_from_other_unit(), true},
      {"pointer to the global class", TypeId::of<const GlobalTwin *>(),
       velk_test_any::global_pointer_from_other_unit(), true},
      {"namespace class that only moves", TypeId::of<velk_test_any::MoveOnly>(),
       velk_test_any::move_only_from_other_unit(), true},
      {"library string", TypeId::of<velk::String>(),
       velk_test_any::string_from_other_unit(), true},
      {"class nested in a local class", local_inner_here(),
       velk_test_any::local_inner_from_other_unit(), false},
      {"global template over a local class", wrapped_local_here(),
       velk_test_any::wrapped_local_from_other_unit(), false},
      {"local enumeration", local_enum_here(),
       velk_test_any::local_enum_from_other_unit(), false},
  };
  for (const Pair &p : pairs) {
    // Names the row in a failure, since the identities alone would not say which pair broke.
    SCOPED_TRACE(p.what);
    if (p.same)
      EXPECT_EQ(p.here, p.there);
    else
      EXPECT_NE(p.here, p.there);
  }
}

// A table over an int held in place, as an owner of a RawAny would see it.
int dropped_value = 0;
// Notes the value instead of freeing anything, because the tests hold their int on the stack.
void record_drop(void *data) { dropped_value = *static_cast<int *>(data); }
TypeId int_type_id() { return TypeId::of<int>(); }
// The initialisers are positional and must follow the field order of AnyVTable: drop, size,
// alignment, identity. The identity is given as a function to call, so the table can be a constant
// without computing it.
constexpr AnyVTable INT_TABLE = {&record_drop, sizeof(int), alignof(int),
                                 &int_type_id};

TEST(AnyRef, DowncastsOnlyToItsOwnType) {
  int value = 7;
  AnyRef r{&value, &INT_TABLE};
  EXPECT_TRUE(r.is<int>());
  // unsigned has the size and alignment of int, so a match on layout alone would wrongly succeed
  // here.
  EXPECT_FALSE(r.is<unsigned>());
  EXPECT_FALSE(r.is<velk::Str>());
  ASSERT_NE(r.downcast_ref<int>(), nullptr);
  // The same address must come back: the reference lends the value and makes no copy. A wrong type
  // gives null, as the next line checks.
  EXPECT_EQ(r.downcast_ref<int>(), &value);
  EXPECT_EQ(r.downcast_ref<long>(), nullptr);
  EXPECT_EQ(r.type_id(), TypeId::of<int>());
}

TEST(RawAny, LendsItsValueAndDropsThroughItsTable) {
  int value = 11;
  velk::core::any::RawAny raw{&value, &INT_TABLE};
  EXPECT_EQ(raw.as_ref().downcast_ref<int>(), &value);
  // Cleared first so that the 11 expected below can only come from this drop.
  dropped_value = 0;
  // The owner's part is played by hand: the table's drop gets the data pointer that RawAny
  // carries, and reading 11 through it proves the two were matched.
  raw.vtable->drop(raw.data);
  EXPECT_EQ(dropped_value, 11);
}

} // namespace
