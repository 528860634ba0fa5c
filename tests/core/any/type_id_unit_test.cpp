// TypeId in a second translation unit: the twins of the types of
// any_test.cpp, and the identities of its own types staying stable.
#include "core/src/any.h"

#include <gtest/gtest.h>

#include "alloc/src/string.h"

#include "tests/core/any/type_twins.h"

namespace {
// Same name, same member and same kind of namespace as in the first unit, yet a separate type,
// because each anonymous namespace is private to its unit.
struct Twin {
  long y;
};
} // namespace

// Must keep the same definition as in the other unit; a program may define one class twice only if
// the definitions agree.
struct GlobalTwin {};

namespace velk_test_any {

// Defined out of line here, so that TypeId::of is instantiated in this unit; an inline body in the
// shared header would be compiled in the caller's unit as well.
velk::core::any::TypeId shared_from_other_unit() {
  return velk::core::any::TypeId::of<Shared>();
}
velk::core::any::TypeId anonymous_twin_from_other_unit() {
  return velk::core::any::TypeId::of<Twin>();
}
// Local belongs to this function, so repeated calls must agree with each other while no Local
// elsewhere matches.
velk::core::any::TypeId local_twin_from_other_unit() {
  struct Local {};
  return velk::core::any::TypeId::of<Local>();
}
velk::core::any::TypeId global_twin_from_other_unit() {
  return velk::core::any::TypeId::of<GlobalTwin>();
}
velk::core::any::TypeId global_wrap_from_other_unit() {
  return velk::core::any::TypeId::of<GlobalWrap<GlobalTwin>>();
}
velk::core::any::TypeId global_enum_from_other_unit() {
  return velk::core::any::TypeId::of<GlobalEnum>();
}
// The const applies to the pointee, so it is part of the type and is not dropped as a top-level
// const would be.
velk::core::any::TypeId global_pointer_from_other_unit() {
  return velk::core::any::TypeId::of<const GlobalTwin *>();
}
// Only the type is named and no object is made, so a class that cannot be copied serves as well as
// another.
velk::core::any::TypeId move_only_from_other_unit() {
  return velk::core::any::TypeId::of<MoveOnly>();
}
velk::core::any::TypeId string_from_other_unit() {
  return velk::core::any::TypeId::of<velk::String>();
}
velk::core::any::TypeId local_inner_from_other_unit() {
  struct Local {
    struct Inner {};
  };
  return velk::core::any::TypeId::of<Local::Inner>();
}
// GlobalWrap is common to both units, but its argument is not, which makes the whole
// specialisation local to this function.
velk::core::any::TypeId wrapped_local_from_other_unit() {
  struct Local {};
  return velk::core::any::TypeId::of<GlobalWrap<Local>>();
}
velk::core::any::TypeId local_enum_from_other_unit() {
  enum Local { ZERO };
  return velk::core::any::TypeId::of<Local>();
}

} // namespace velk_test_any

namespace {

// The inequalities tested from the first unit would also hold if an identity changed from one call
// to the next. These equalities rule that out for an anonymous, a local and a global type.
TEST(TypeIdOtherUnit, LocalSpellingsAreStableWithinTheirUnit) {
  using velk::core::any::TypeId;
  EXPECT_EQ(TypeId::of<Twin>(),
            velk_test_any::anonymous_twin_from_other_unit());
  EXPECT_EQ(velk_test_any::local_twin_from_other_unit(),
            velk_test_any::local_twin_from_other_unit());
  EXPECT_EQ(TypeId::of<GlobalTwin>(),
            velk_test_any::global_twin_from_other_unit());
}

} // namespace
