// A key whose move may throw and that is not relocatable by bytes: a split
// or merge could fail half-way, so the map refuses it.
// expect: BTreeMap keys and values must be trivially relocatable
#include "velk/collections.h"

struct ThrowingMove {
  ThrowingMove() = default;
  ThrowingMove(ThrowingMove &&) noexcept(false) {}
  friend auto operator<=>(const ThrowingMove &, const ThrowingMove &) {
    return 0 <=> 0;
  }
};

void snippet();
void snippet() { velk::BTreeMap<ThrowingMove, int> m; }
