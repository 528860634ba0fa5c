// A value that counts its live instances, so that a test sees every value a
// container or wrapper made destroyed exactly once.
#pragma once

namespace velk_test {

struct Tracked {
  static inline int live = 0;
  int v;
  explicit Tracked(int x) : v(x) { ++live; }
  Tracked(const Tracked &o) : v(o.v) { ++live; }
  Tracked(Tracked &&o) noexcept : v(o.v) { ++live; }
  Tracked &operator=(const Tracked &) = default;
  ~Tracked() { --live; }
  bool operator==(const Tracked &o) const { return v == o.v; }
};

} // namespace velk_test
