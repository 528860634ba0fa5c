// A type that is neither relocatable by its bytes nor nothrow-movable: a
// move that fails half-way through a sort could lose an element.
// expect: sorting moves elements while it compares them
#include "alloc/src/slice/sort.h"

struct Registered {
  int key = 0;
  Registered() = default;
  Registered(Registered &&) noexcept(false) {}
  Registered *self = this;
  bool operator<(const Registered &o) const { return key < o.key; }
};

void snippet();
void snippet() {
  Registered items[3];
  velk::sort(velk::Slice<Registered>(items));
}
