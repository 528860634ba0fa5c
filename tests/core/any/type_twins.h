// Types spelled alike in two translation units of the TypeId tests, and the
// identities the second unit reports for its own.
#pragma once

#include "core/src/any.h"

namespace velk_test_any {

// One class, declared the same way in both units.
struct Shared {
  int x;
};

// From type_id_unit_test.cpp, the other unit: the identity of Shared, of
// its own anonymous-namespace class `Twin`, of its own function-local class
// `Local`, and of the class `GlobalTwin` of the global namespace, which both
// units define alike.
velk::core::any::TypeId shared_from_other_unit();
velk::core::any::TypeId anonymous_twin_from_other_unit();
velk::core::any::TypeId local_twin_from_other_unit();
velk::core::any::TypeId global_twin_from_other_unit();

} // namespace velk_test_any
