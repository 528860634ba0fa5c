// Sweeps every Vec operation with a failure injected at each of its element
// operations in turn, for an element relocatable by its bytes and one that
// only its move constructor may move, and prints one report line per
// operation (see tests/support/element_safety.h).
#include "tests/support/element_safety.h"
#include "alloc/src/vec/vec.h"
#include "tests/support/recording_allocator.h"

#include <string>
#include <vector>

namespace {

namespace es = velk_test::element_safety;
using velk::usize;
using velk::Vec;

// Builds the elements 0 to count - 1. The capacity is reserved before the first push, so the
// caller decides how much spare room the operation under test finds: (4, 4) gives a full vector,
// (4, 8) one with four free slots.
template <class E> Vec<E> make_vec(int count, usize capacity) {
  Vec<E> v = Vec<E>::with_capacity(capacity);
  for (int i = 0; i < count; ++i)
    v.push(E(i));
  return v;
}

// Reads the elements by reference through get(), so looking at the result copies no E.
template <class E> std::vector<int> values(const Vec<E> &v) {
  std::vector<int> out;
  for (const E &e : v)
    out.push_back(e.get());
  return out;
}

// "" when `v` is valid and holds `before` after a failure, `after` when the
// operation completed: the strong guarantee.
template <class E>
std::string strong(const Vec<E> &v, bool threw, const std::vector<int> &before,
                   const std::vector<int> &after) {
  // Checked before the elements are read, because a length above the capacity would send the loop
  // in values() past the block.
  if (v.len() > v.capacity())
    return "length above capacity";
  return es::compare_values(values(v), threw ? before : after);
}

// The contents make_vec<E>(4, ...) produces, and so the state a failed operation must leave
// behind.
const std::vector<int> FOUR = {0, 1, 2, 3};

template <class E> struct Scenarios {
  // Appends and in-place construction: the new element may come from the
  // vector itself, and a full vector grows.
  static void appends(const std::string &kind, std::vector<es::Report> &out) {
    // With capacity 4 the four elements fill the vector and an append has to grow it; with 8 the
    // same append is done in the existing block. The two take different paths, so each operation
    // is swept on both.
    for (usize capacity : {usize{4}, usize{8}}) {
      std::string suffix = capacity == 4 ? "_full" : "_room";
      auto make = [=] { return make_vec<E>(4, capacity); };
      // The appended value is a copy of v[0], which is 0, hence the trailing 0.
      auto check_push0 = [](const Vec<E> &v, bool threw) {
        return strong(v, threw, FOUR, {0, 1, 2, 3, 0});
      };
      auto check_push9 = [](const Vec<E> &v, bool threw) {
        return strong(v, threw, FOUR, {0, 1, 2, 3, 9});
      };
      out.push_back(es::sweep((kind + "/push_own_element" + suffix).c_str(),
                              make, [](Vec<E> &v) { v.push(v[0]); },
                              check_push0));
      out.push_back(es::sweep((kind + "/push_moved" + suffix).c_str(), make,
                              [](Vec<E> &v) {
                                // Made inside the operation, so a failure while constructing x
                                // counts too; the vector must then still hold FOUR.
                                E x(9);
                                v.push(static_cast<E &&>(x));
                              },
                              check_push9));
      out.push_back(es::sweep((kind + "/emplace" + suffix).c_str(), make,
                              [](Vec<E> &v) { (void)v.emplace(9); },
                              check_push9));
      // The front, the middle and the end. Index 4 equals the length, which insert accepts and
      // which shifts nothing.
      for (usize at : {usize{0}, usize{2}, usize{4}}) {
        std::vector<int> after = FOUR;
        // The expected result comes from std::vector: for at = 2 it is 0, 1, 9, 2, 3.
        after.insert(after.begin() + static_cast<long>(at), 9);
        out.push_back(es::sweep(
            (kind + "/insert_at_" + std::to_string(at) + suffix).c_str(), make,
            [at](Vec<E> &v) { v.insert(at, E(9)); },
            [after](const Vec<E> &v, bool threw) {
              return strong(v, threw, FOUR, after);
            }));
      }
    }
    // Many appends through several growths: each keeps what the earlier
    // ones added, so a failure leaves a prefix of them.
    out.push_back(es::sweep((kind + "/push_through_growths").c_str(),
                            [] { return make_vec<E>(0, 0); },
                            [](Vec<E> &v) {
                              // Each push gives the strong guarantee by itself, but the loop as a
                              // whole does not: a failure in the push of 17 leaves 0 to 16 in
                              // place. That is why this sweep has its own check instead of
                              // strong().
                              for (int i = 0; i < 40; ++i)
                                v.push(E(i));
                            },
                            [](const Vec<E> &v, bool threw) -> std::string {
                              std::vector<int> got = values(v);
                              // A prefix of the appends means that element i holds i. At the first
                              // mismatch got is not empty, so comparing it with an empty list
                              // reports a difference and shows what was found.
                              for (size_t i = 0; i < got.size(); ++i)
                                if (got[i] != static_cast<int>(i))
                                  return es::compare_values(got, {});
                              // Any prefix length is fine after a failure, but a run that
                              // completed must have added all 40.
                              if (!threw && got.size() != 40)
                                return "holds " + std::to_string(got.size()) +
                                       " of 40";
                              return "";
                            }));
  }

  static void removals(const std::string &kind, std::vector<es::Report> &out) {
    // Carries the removed value out of the captureless operations. It starts at -2 for every fresh
    // vector, so an operation that stops before storing its result is not mistaken for one that
    // returned something.
    static int got;
    auto make = [] {
      got = -2;
      return make_vec<E>(4, 4);
    };
    // Checks the vector first and the returned value second, and the latter only when nothing
    // threw, since a failed removal returns nothing.
    auto removed = [](const Vec<E> &v, bool threw, std::vector<int> after,
                      int want) {
      std::string fault = strong(v, threw, FOUR, after);
      if (fault.empty() && !threw && got != want)
        fault = "returned " + std::to_string(got);
      return fault;
    };
    out.push_back(es::sweep((kind + "/pop").c_str(), make,
                            [](Vec<E> &v) {
                              velk::Option<E> last = v.pop();
                              // An empty Option gives -3, which differs from both the wanted 3 and
                              // the initial -2, so the report tells a missing element from an
                              // operation that stored nothing.
                              got = last.is_some() ? last->get() : -3;
                            },
                            [=](const Vec<E> &v, bool threw) {
                              return removed(v, threw, {0, 1, 2}, 3);
                            }));
    out.push_back(es::sweep((kind + "/remove").c_str(), make,
                            [](Vec<E> &v) { got = v.remove(1).get(); },
                            [=](const Vec<E> &v, bool threw) {
                              return removed(v, threw, {0, 2, 3}, 1);
                            }));
    out.push_back(es::sweep((kind + "/swap_remove").c_str(), make,
                            [](Vec<E> &v) { got = v.swap_remove(0).get(); },
                            [=](const Vec<E> &v, bool threw) {
                              // The last element fills the hole: removing index 0 from 0, 1, 2, 3
                              // puts 3 in front and leaves 3, 1, 2, with 0 returned.
                              return removed(v, threw, {3, 1, 2}, 0);
                            }));
    out.push_back(es::sweep((kind + "/split_off").c_str(), make,
                            [](Vec<E> &v) {
                              Vec<E> tail = v.split_off(1);
                              // The tail dies at the end of the operation, so it is judged here.
                              // The condition turns into 1 when it holds, which is the result
                              // removed() is asked for below.
                              got = tail.len() == 3 && tail[0].get() == 1 &&
                                    tail[2].get() == 3;
                            },
                            [=](const Vec<E> &v, bool threw) {
                              return removed(v, threw, {0}, 1);
                            }));
    out.push_back(es::sweep((kind + "/truncate").c_str(), make,
                            [](Vec<E> &v) { v.truncate(1); },
                            [](const Vec<E> &v, bool threw) {
                              return strong(v, threw, FOUR, {0});
                            }));
  }

  static void copies(const std::string &kind, std::vector<es::Report> &out) {
    // Holds the plain values of whatever the operation built, because the new vector itself is
    // gone before the check runs. make clears it so that no earlier result is left in it.
    static std::vector<int> made;
    auto make = [] {
      made.clear();
      return make_vec<E>(4, 4);
    };
    // These operations only read v, so it must hold FOUR whether or not they threw. What they
    // built is compared with want only when they completed.
    auto source_and_copy = [](std::vector<int> want) {
      return [want](const Vec<E> &v, bool threw) {
        std::string fault = strong(v, threw, FOUR, FOUR);
        if (fault.empty() && !threw)
          fault = es::compare_values(made, want);
        return fault;
      };
    };
    out.push_back(es::sweep(
        (kind + "/from_slice").c_str(), make,
        [](Vec<E> &v) { made = values(Vec<E>::from_slice(v.as_slice())); },
        source_and_copy(FOUR)));
    // The repeated element is v[2], which is 2, so three copies give 2, 2, 2; it belongs to
    // another vector than the one being built.
    out.push_back(
        es::sweep((kind + "/from_elem").c_str(), make,
                  [](Vec<E> &v) { made = values(Vec<E>::from_elem(v[2], 3)); },
                  source_and_copy({2, 2, 2})));
    out.push_back(es::sweep((kind + "/clone").c_str(), make,
                            [](Vec<E> &v) { made = values(v.clone()); },
                            source_and_copy(FOUR)));
    out.push_back(es::sweep((kind + "/equality").c_str(), make,
                            [](Vec<E> &v) {
                              Vec<E> other = make_vec<E>(4, 4);
                              // The outcome of the comparison is stored as a one-element list, so
                              // that source_and_copy can check it like the contents of a copy.
                              made = {v == other ? 1 : 0};
                            },
                            source_and_copy({1})));
    // Built once, ahead of the sweeps, so that the swept operation consists of the append alone.
    // The lambda below holds it by reference, so it has to outlive the loop.
    const Vec<E> outside = make_vec<E>(3, 3);
    // Capacity 4 leaves no room, so both appends must grow. Capacity 16 holds the longest result,
    // eight elements, without growing.
    for (usize capacity : {usize{4}, usize{16}}) {
      std::string suffix = capacity == 4 ? "_full" : "_room";
      out.push_back(es::sweep(
          (kind + "/extend_from_slice" + suffix).c_str(),
          [=] { return make_vec<E>(4, capacity); },
          [&outside](Vec<E> &v) { v.extend_from_slice(outside.as_slice()); },
          [](const Vec<E> &v, bool threw) {
            return strong(v, threw, FOUR, {0, 1, 2, 3, 0, 1, 2});
          }));
      out.push_back(
          es::sweep((kind + "/extend_from_own_slice" + suffix).c_str(),
                    [=] { return make_vec<E>(4, capacity); },
                    [](Vec<E> &v) { v.extend_from_slice(v.as_slice()); },
                    [](const Vec<E> &v, bool threw) {
                      return strong(v, threw, FOUR, {0, 1, 2, 3, 0, 1, 2, 3});
                    }));
    }
  }

  // Capacity changes relocate every element and touch no element
  // operation that can fail: one run each, which the instance checks
  // watch.
  static void capacity(const std::string &kind, std::vector<es::Report> &out) {
    // One spare slot beyond the four elements gives shrink_to_fit something to release, while a
    // request for 100 more still exceeds the room and forces a new block.
    auto make = [] { return make_vec<E>(4, 5); };
    auto unchanged = [](const Vec<E> &v, bool threw) {
      return strong(v, threw, FOUR, FOUR);
    };
    out.push_back(es::sweep((kind + "/reserve").c_str(), make,
                            [](Vec<E> &v) { v.reserve(100); }, unchanged));
    out.push_back(es::sweep((kind + "/reserve_exact").c_str(), make,
                            [](Vec<E> &v) { v.reserve_exact(100); },
                            unchanged));
    out.push_back(es::sweep((kind + "/try_reserve").c_str(), make,
                            [](Vec<E> &v) { (void)v.try_reserve(100); },
                            unchanged));
    out.push_back(es::sweep((kind + "/shrink_to_fit").c_str(), make,
                            [](Vec<E> &v) { v.shrink_to_fit(); }, unchanged));
  }

  // VEC_SWEEPS in vec_test.cpp lists the operations in the order these calls report them, so a
  // sweep added, renamed or moved here needs the same change there.
  static void all(const std::string &kind, std::vector<es::Report> &out) {
    appends(kind, out);
    removals(kind, out);
    copies(kind, out);
    capacity(kind, out);
  }
};

long live_blocks() { return velk_test::recording_allocator::live_blocks; }

} // namespace

int main() {
  // Installed before the first sweep, so that the sweeps can compare the number of live blocks.
  es::count_blocks = live_blocks;
  std::vector<es::Report> reports;
  // The test builds its expected list with the same kind names in the same order, relocatable
  // first.
  Scenarios<velk_test::throwing::Relocatable>::all("relocatable", reports);
  Scenarios<velk_test::throwing::MoveOnlyRelocation>::all("move_only", reports);
  return es::print_reports(reports);
}
