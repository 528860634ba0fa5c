// Sweeps Arc::make with a failure injected at each element operation in
// turn and prints one report line per operation (see
// tests/support/element_safety.h).
#include "tests/support/element_safety.h"
#include "alloc/src/sync/arc.h"
#include "tests/support/recording_allocator.h"

#include <string>
#include <vector>

namespace {

namespace es = velk_test::element_safety;
using velk::Arc;

// Arc::make has no container to inspect afterwards, so the sweeps run on this empty subject and
// the result travels through got instead.
struct Nothing {};

template <class E> struct Scenarios {
  static void all(const std::string &kind, std::vector<es::Report> &out) {
    // Static, so that the captureless operation lambdas can write it and the check can read it.
    // Each call of make puts it back to -2, a value no sweep here wants, so a result left by an
    // earlier run cannot pass for a new one.
    static int got;
    auto make = [] {
      got = -2;
      return Nothing{};
    };
    // Builds the check for one sweep. After a throw there is no result to judge, so got is
    // compared only when the operation completed.
    auto made = [](int want) {
      return [want](const Nothing &, bool threw) -> std::string {
        if (!threw && got != want)
          return "shared " + std::to_string(got);
        return "";
      };
    };
    out.push_back(es::sweep((kind + "/make_from_value").c_str(), make,
                            [](Nothing &) { got = Arc<E>::make(7)->get(); },
                            made(7)));
    out.push_back(es::sweep((kind + "/make_copy").c_str(), make,
                            [](Nothing &) {
                              // Built inside the operation, so the sweep covers this construction
                              // as well as the copy into the record.
                              E original(8);
                              got = Arc<E>::make(original)->get();
                            },
                            made(8)));
    out.push_back(
        es::sweep((kind + "/make_moved").c_str(), make,
                  [](Nothing &) {
                    E original(9);
                    got = Arc<E>::make(static_cast<E &&>(original))->get();
                  },
                  made(9)));
    // Owners added and dropped around a failing construction elsewhere.
    out.push_back(es::sweep((kind + "/clone_then_make").c_str(), make,
                            [](Nothing &) {
                              Arc<E> a = Arc<E>::make(1);
                              Arc<E> b = a.clone();
                              // The value is 1 + 1 = 2 and a and b are two strong owners, so a
                              // completed run yields 2 + 2 = 4.
                              Arc<E> c = Arc<E>::make(b->get() + 1);
                              got =
                                  c->get() + static_cast<int>(a.strong_count());
                            },
                            made(4)));
  }
};

long live_blocks() { return velk_test::recording_allocator::live_blocks; }

} // namespace

int main() {
  es::count_blocks = live_blocks;
  std::vector<es::Report> reports;
  Scenarios<velk_test::throwing::Relocatable>::all("relocatable", reports);
  Scenarios<velk_test::throwing::MoveOnlyRelocation>::all("move_only", reports);
  return es::print_reports(reports);
}
