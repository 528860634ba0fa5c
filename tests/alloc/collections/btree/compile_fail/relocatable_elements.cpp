// A throwing move opted in to byte relocation, and a nothrow-movable value
// that points at itself: both are fine.
// expect: success
#include "velk/collections.h"

struct OptedIn {
  static constexpr bool TRIVIALLY_RELOCATABLE = true;
  int v = 0;
  OptedIn() = default;
  OptedIn(OptedIn &&) noexcept(false) {}
  friend auto operator<=>(const OptedIn &, const OptedIn &) = default;
};

struct NothrowMovable {
  NothrowMovable() = default;
  NothrowMovable(NothrowMovable &&) noexcept {}
  NothrowMovable *self = this;
};

void snippet();
void snippet() {
  velk::BTreeMap<OptedIn, NothrowMovable> m;
  static_cast<void>(m.insert(OptedIn(), NothrowMovable()));
}
