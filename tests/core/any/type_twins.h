// Types spelled alike in two translation units of the TypeId tests, and the
// identities the second unit reports for its own.
#pragma once

#include "core/src/any.h"

// A class template and an enumeration of the global namespace, one type
// each in every unit.
template <class T> struct GlobalWrap { T value; };
enum GlobalEnum { GLOBAL_ZERO, GLOBAL_ONE };

namespace velk_test_any {

// One class, declared the same way in both units.
struct Shared {
  int x;
};

// One class that can be moved but not copied.
struct MoveOnly {
  MoveOnly(MoveOnly &&) = default;
  MoveOnly &operator=(MoveOnly &&) = default;
};

// From type_id_unit_test.cpp, the other unit: the identity of Shared, of
// its own anonymous-namespace class `Twin`, of its own function-local class
// `Local`, and of the class `GlobalTwin` of the global namespace, which both
// units define alike.
velk::core::any::TypeId shared_from_other_unit();
velk::core::any::TypeId anonymous_twin_from_other_unit();
velk::core::any::TypeId local_twin_from_other_unit();
velk::core::any::TypeId global_twin_from_other_unit();

// More spellings that clang writes without their functions, from the other
// unit: GlobalWrap<GlobalTwin>, GlobalEnum, `const GlobalTwin *`, MoveOnly
// and the library's String, which are the same types as here, and a class
// nested in a local class, GlobalWrap over a local class and a local
// enumeration, which are its own.
velk::core::any::TypeId global_wrap_from_other_unit();
velk::core::any::TypeId global_enum_from_other_unit();
velk::core::any::TypeId global_pointer_from_other_unit();
velk::core::any::TypeId move_only_from_other_unit();
velk::core::any::TypeId string_from_other_unit();
velk::core::any::TypeId local_inner_from_other_unit();
velk::core::any::TypeId wrapped_local_from_other_unit();
velk::core::any::TypeId local_enum_from_other_unit();

} // namespace velk_test_any
