// Boxes, identifies and downcasts values of several program types, compiled
// as a program would (default visibility, no library flags) by
// tools/check_any_symbols.sh, which checks that no type leaves a global,
// weak or unique symbol behind. VELK_TEST_MANY_TYPES selects eight types
// or one.
#include "alloc/src/boxed/any.h"

namespace plugin {
template <int N> struct Value { int v[N]; };
} // namespace plugin

#define VELK_TEST_USE(N)                                                       \
  {                                                                            \
    velk::alloc::boxed::BoxAny b =                                             \
        velk::alloc::boxed::BoxAny::make<plugin::Value<N>>();                  \
    hits += b.is<plugin::Value<N>>() ? 1 : 0;                                  \
    hits += b.as_ref().downcast_ref<plugin::Value<N>>() != nullptr ? 1 : 0;    \
    hits += velk::core::any::TypeId::of<plugin::Value<N>>() == b.type_id();    \
  }

int use_boxes() {
  int hits = 0;
  VELK_TEST_USE(1)
#if VELK_TEST_MANY_TYPES
  VELK_TEST_USE(2)
  VELK_TEST_USE(3)
  VELK_TEST_USE(4)
  VELK_TEST_USE(5)
  VELK_TEST_USE(6)
  VELK_TEST_USE(7)
  VELK_TEST_USE(8)
#endif
  return hits;
}
