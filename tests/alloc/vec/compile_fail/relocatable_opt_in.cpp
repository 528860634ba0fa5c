// The same type opted in to byte relocation, and a nothrow-movable one:
// both are fine.
// expect: success
#include "alloc/src/vec/vec.h"

struct OptedIn {
  static constexpr bool TRIVIALLY_RELOCATABLE = true;
  OptedIn() = default;
  OptedIn(OptedIn &&) noexcept(false) {}
};

struct NothrowMovable {
  NothrowMovable() = default;
  NothrowMovable(NothrowMovable &&) noexcept {}
  NothrowMovable *self = this;
};

void snippet();
void snippet() {
  velk::Vec<OptedIn> a;
  a.push(OptedIn());
  velk::Vec<NothrowMovable> b;
  b.push(NothrowMovable());
}
