// Element types that fail on command: the k-th construction, copy, move or
// comparison counted since the countdown was armed fails, and every instance
// checks that it is alive and at its own address whenever it is used. With
// element_safety.h they show that a container survives a failing element
// operation at every point of every operation.
//
//   velk_test::throwing::arm(3);  // the fourth counted operation fails
//   Vec<Relocatable> v = ...;     // ... and throws Injected
//   velk_test::throwing::disarm();
//
// A failure is a C++ exception (FailWith::Throw) or a panic with the message
// INJECTED_PANIC (FailWith::Panic), which unwinds as a Velk panic does and
// is caught with catch_unwind in element_safety.h's run_catching.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "core/src/panicking.h"

namespace velk_test::throwing {

// The operations a countdown counts, as bits of a mask.
enum Op : unsigned {
  CONSTRUCT = 1u << 0, // from a plain value
  COPY = 1u << 1,
  MOVE = 1u << 2,
  COMPARE = 1u << 3,
  ALL_OPS = CONSTRUCT | COPY | MOVE | COMPARE,
};

enum class FailWith { Throw, Panic };

// What an injected failure throws.
struct Injected {
  Op op;
};

// The message of an injected panic.
inline constexpr char INJECTED_PANIC[] = "injected element failure";

struct State {
  // Counted operations still allowed before the failing one; negative when
  // disarmed.
  long countdown = -1;
  unsigned counted = ALL_OPS;
  FailWith fail_with = FailWith::Throw;
  // Failures injected since the last reset.
  long injected = 0;
  // Instances alive now.
  long live = 0;
  // Uses of a dead, never-constructed or moved-by-bytes instance: a double
  // destruction, a use after destruction, or a relocation by bytes of a
  // type that is not relocatable that way.
  long corrupt = 0;
};

inline State state;

// The `k`-th counted operation from now (0 is the next) fails.
inline void arm(long k, unsigned counted = ALL_OPS) {
  state.countdown = k;
  state.counted = counted;
}
inline void disarm() { state.countdown = -1; }

[[noreturn]] inline void fail_now(Op op) {
  ++state.injected;
  switch (state.fail_with) {
  case FailWith::Throw:
    throw Injected{op};
  case FailWith::Panic:
    velk::core::panicking::panic(INJECTED_PANIC);
  }
  std::abort();
}

// Counts `op`, failing if it is the chosen one.
inline void tick(Op op) {
  if (state.countdown < 0 || (state.counted & op) == 0)
    return;
  if (state.countdown-- == 0) {
    state.countdown = -1;
    fail_now(op);
  }
}

enum class Move { Throwing, Nothrow };
enum class Relocation { Bytes, ByMoveOnly };

// An int-valued element. With Relocation::Bytes it opts in to trivial
// relocation; with ByMoveOnly it remembers its own address and counts a
// use at any other address as corruption, so that a container that moves
// it as bytes is caught.
template <Move M, Relocation R> class Element {
  static constexpr uint32_t ALIVE = 0x600dce11u;
  static constexpr bool NOTHROW_MOVE = M == Move::Nothrow;

public:
  static constexpr bool TRIVIALLY_RELOCATABLE = R == Relocation::Bytes;

  explicit Element(int v) : value(v) {
    tick(CONSTRUCT);
    born();
  }
  Element(const Element &o) : value(o.get()) {
    tick(COPY);
    born();
  }
  Element(Element &&o) noexcept(NOTHROW_MOVE) : value(o.get()) {
    if constexpr (!NOTHROW_MOVE)
      tick(MOVE);
    born();
    o.value = -1;
  }
  Element &operator=(const Element &) = delete;
  ~Element() {
    check();
    tag = 0;
    --state.live;
  }

  // The value; checks the instance first.
  int get() const {
    check();
    return value;
  }

  friend bool operator==(const Element &a, const Element &b) {
    tick(COMPARE);
    return a.get() == b.get();
  }

private:
  void born() {
    tag = ALIVE;
    self = this;
    ++state.live;
  }
  void check() const {
    bool at_home = R == Relocation::Bytes || self == this;
    if (tag != ALIVE || !at_home)
      ++state.corrupt;
  }

  int value;
  uint32_t tag = 0;
  const Element *self = nullptr;
};

// Relocatable by bytes; its move may throw.
using Relocatable = Element<Move::Throwing, Relocation::Bytes>;
// Moved by its noexcept move constructor only; constructions, copies and
// comparisons may throw.
using MoveOnlyRelocation = Element<Move::Nothrow, Relocation::ByMoveOnly>;

} // namespace velk_test::throwing
