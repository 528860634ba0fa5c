// A type opted in to byte relocation and a nothrow-movable one: both sort.
// expect: success
#include "alloc/src/slice/sort.h"

struct OptedIn {
  static constexpr bool TRIVIALLY_RELOCATABLE = true;
  int key = 0;
  OptedIn() = default;
  OptedIn(OptedIn &&) noexcept(false) {}
  bool operator<(const OptedIn &o) const { return key < o.key; }
};

struct NothrowMovable {
  int key = 0;
  NothrowMovable() = default;
  NothrowMovable(NothrowMovable &&) noexcept {}
  NothrowMovable *self = this;
  bool operator<(const NothrowMovable &o) const { return key < o.key; }
};

void snippet();
void snippet() {
  OptedIn a[3];
  NothrowMovable b[3];
  velk::sort(velk::Slice<OptedIn>(a));
  velk::sort_unstable(velk::Slice<NothrowMovable>(b));
}
