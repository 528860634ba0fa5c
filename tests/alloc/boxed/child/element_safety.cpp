// Sweeps Box::make and the boxed-slice conversions with a failure injected
// at each element operation in turn and prints one report line per
// operation (see tests/support/element_safety.h).
#include "tests/support/element_safety.h"
#include "alloc/src/boxed.h"
#include "alloc/src/vec/vec.h"
#include "tests/support/recording_allocator.h"

#include <string>
#include <vector>

namespace {

namespace es = velk_test::element_safety;
using velk::Box;
using velk::Vec;

// Runs each Box operation through es::sweep for two element types and gathers the reports that
// main prints. A scenario hands sweep a label, a setup function, a body that leaves a number in a
// shared variable, and a checker that compares this number with the expected one. The bodies build
// their own elements, so the state passed between setup and body is empty. The block counter is
// installed before the first sweep.
struct Nothing {};

template <class E> struct Scenarios {
  static void all(const std::string &kind, std::vector<es::Report> &out) {
    // Static, so the lambdas below can use it without capturing it.
    static int got;
    auto make = [] {
      // No scenario expects -2, so a result left over from before the setup cannot pass for a new
      // one.
      got = -2;
      return Nothing{};
    };
    auto made = [](int want) {
      return [want](const Nothing &, bool threw) -> std::string {
        // A run that threw may have stopped before `got` was set, so the number counts only when
        // nothing was thrown.
        if (!threw && got != want)
          return "boxed " + std::to_string(got);
        return "";
      };
    };
    out.push_back(es::sweep((kind + "/make_from_value").c_str(), make,
                            [](Nothing &) { got = Box<E>::make(7)->get(); },
                            made(7)));
    out.push_back(es::sweep((kind + "/make_copy").c_str(), make,
                            [](Nothing &) {
                              // Passed as an lvalue below, so the box gets a copy and two elements
                              // exist at once.
                              E original(8);
                              got = Box<E>::make(original)->get();
                            },
                            made(8)));
    out.push_back(
        es::sweep((kind + "/make_moved").c_str(), make,
                  [](Nothing &) {
                    E original(9);
                    got = Box<E>::make(static_cast<E &&>(original))->get();
                  },
                  made(9)));
    // A box of a vector whose copy fails part-way.
    out.push_back(es::sweep((kind + "/make_vec_copy").c_str(), make,
                            [](Nothing &) {
                              Vec<E> v;
                              for (int i = 0; i < 3; ++i)
                                v.push(E(i));
                              // The clone is a temporary moved into the box; its length, 3, is the
                              // result.
                              got = static_cast<int>(
                                  Box<Vec<E>>::make(v.clone())->len());
                            },
                            made(3)));
    // The spare capacity goes before the elements move into the box.
    out.push_back(es::sweep((kind + "/slice_from_vec").c_str(), make,
                            [](Nothing &) {
                              Vec<E> v = Vec<E>::with_capacity(8);
                              for (int i = 0; i < 3; ++i)
                                v.push(E(i));
                              Box<E[]> b =
                                  Box<E[]>::from_vec(static_cast<Vec<E> &&>(v));
                              // The elements sum to 0 + 1 + 2 = 3, and the length of the vector
                              // made from the box adds 3 more, giving 6.
                              got = b[0].get() + b[1].get() + b[2].get();
                              Vec<E> back = b.into_vec();
                              got += static_cast<int>(back.len());
                            },
                            made(6)));
  }
};

long live_blocks() { return velk_test::recording_allocator::live_blocks; }

} // namespace

int main() {
  es::count_blocks = live_blocks;
  std::vector<es::Report> reports;
  // The kind becomes the label's prefix, as in "relocatable/make_copy". boxed_test.cpp builds its
  // expected labels from the same words and in the same order, so both have to change together.
  Scenarios<velk_test::throwing::Relocatable>::all("relocatable", reports);
  Scenarios<velk_test::throwing::MoveOnlyRelocation>::all("move_only", reports);
  return es::print_reports(reports);
}
