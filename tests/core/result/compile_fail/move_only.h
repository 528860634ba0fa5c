// A value that can be moved but not copied, for the snippets here.
#pragma once

struct MoveOnly {
  explicit MoveOnly(int v) : v(v) {}
  MoveOnly(MoveOnly &&) = default;
  MoveOnly &operator=(MoveOnly &&) = default;
  MoveOnly(const MoveOnly &) = delete;
  MoveOnly &operator=(const MoveOnly &) = delete;
  int v;
};
