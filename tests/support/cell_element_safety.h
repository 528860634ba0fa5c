// Element-safety sweeps shared by the one-time cells, which have the same
// interface whether or not they are shared between threads: OnceCell and
// OnceLock (set, get_or_init, get_or_try_init, take), LazyCell and
// LazyLock (force). Each sweep returns its report for expect_report.
#pragma once

#include "core/src/option.h"
#include "core/src/result.h"
#include "tests/support/element_safety.h"

#include <string>
#include <type_traits>
#include <vector>

namespace velk_test::element_safety {

// "" when `cell` holds nothing and `want` is -1, or holds `want`.
template <class Cell> std::string holds(const Cell &cell, int want) {
  auto got = cell.get();
  if (want < 0)
    return got.is_none() ? "" : "full: " + std::to_string(got->get());
  if (got.is_none())
    return "empty, expected " + std::to_string(want);
  return got->get() == want ? "" : "holds " + std::to_string(got->get());
}

struct CellSweep {
  std::string name;
  bool can_fail;
  Report report;
};

// A write-once cell of E, empty or holding 1 before each operation: a
// failure leaves it as it was, success stores 9 in the empty one.
template <template <class> class Cell, class E>
std::vector<CellSweep> once_cell_sweeps(const std::string &kind) {
  using Made = velk::Result<E, int>;
  // Cells are not movable: each subject is built in place.
  struct Subject {
    Cell<E> cell;
    explicit Subject(bool full) {
      if (full)
        (void)cell.get_or_init([] { return E(1); });
    }
  };
  auto empty = [] { return Subject(false); };
  auto full = [] { return Subject(true); };
  auto strong = [](int before, int after) {
    return [=](const Subject &s, bool threw) {
      return holds(s.cell, threw ? before : after);
    };
  };
  std::vector<CellSweep> out;
  auto add = [&](const char *what, bool can_fail, Report r) {
    out.push_back({kind + "/" + what, can_fail, std::move(r)});
  };
  add("set_empty", true,
      sweep(
          "set_empty", empty, [](Subject &s) { (void)s.cell.set(E(9)); },
          strong(-1, 9)));
  add("set_full", true,
      sweep(
          "set_full", full, [](Subject &s) { (void)s.cell.set(E(9)); },
          strong(1, 1)));
  add("get_or_init", true,
      sweep(
          "get_or_init", empty,
          [](Subject &s) { (void)s.cell.get_or_init([] { return E(9); }); },
          strong(-1, 9)));
  add("get_or_try_init", true,
      sweep(
          "get_or_try_init", empty,
          [](Subject &s) {
            (void)s.cell.get_or_try_init(
                []() -> Made { return velk::Ok(E(9)); });
          },
          strong(-1, 9)));
  add("take", !std::is_nothrow_move_constructible_v<E>,
      sweep(
          "take", full, [](Subject &s) { (void)s.cell.take(); },
          strong(1, -1)));
  return out;
}

// Makes a value from the one it keeps, which it moves along with itself:
// its own move may fail as the value's does.
template <class E> struct Maker {
  E seed;
  E operator()() && { return E(seed.get() + 8); }
};

// A lazy cell of E made by Maker<E> from 1: a failure leaves it without a
// value (poisoned, or untouched when the maker's own move failed), success
// gives 9.
template <template <class, class> class Lazy, class E>
std::vector<CellSweep> lazy_cell_sweeps(const std::string &kind) {
  std::vector<CellSweep> out;
  out.push_back({kind + "/force", true,
                 sweep(
                     "force", [] { return Lazy<E, Maker<E>>(Maker<E>{E(1)}); },
                     [](Lazy<E, Maker<E>> &c) { (void)c.force(); },
                     [](const Lazy<E, Maker<E>> &c, bool threw) {
                       return holds(c, threw ? -1 : 9);
                     })});
  return out;
}

} // namespace velk_test::element_safety
