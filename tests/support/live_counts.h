// A value and a one-shot constructor that count how many of each are alive,
// for tests of lazy cells that must destroy whichever of the two they hold.
#pragma once

namespace velk_test {

struct LiveCounts {
  int constructors = 0;
  int values = 0;
};

struct CountedValue {
  LiveCounts *counts;
  explicit CountedValue(LiveCounts *c) : counts(c) { ++counts->values; }
  CountedValue(CountedValue &&o) noexcept : counts(o.counts) {
    ++counts->values;
  }
  ~CountedValue() { --counts->values; }
};

// Called once, as an rvalue, to make the value.
struct CountedConstructor {
  LiveCounts *counts;
  explicit CountedConstructor(LiveCounts *c) : counts(c) {
    ++counts->constructors;
  }
  CountedConstructor(CountedConstructor &&o) noexcept : counts(o.counts) {
    ++counts->constructors;
  }
  ~CountedConstructor() { --counts->constructors; }
  CountedValue operator()() && { return CountedValue(counts); }
};

} // namespace velk_test
