// A type that is neither relocatable by its bytes nor nothrow-movable: no
// growth could move it without a way to fail half-way.
// expect: Vec<T> relocates its elements when it grows or shifts them
#include "alloc/src/vec/vec.h"

struct Registered {
  Registered() = default;
  Registered(Registered &&) noexcept(false) {}
  Registered *self = this;
};

void snippet();
void snippet() {
  velk::Vec<Registered> v;
  v.push(Registered());
}
