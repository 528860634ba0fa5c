// Element safety of the sorts: a comparison that throws at each of its
// calls in turn leaves every element in the view exactly once, and a
// comparison that is not an order ends in a permutation or the
// order-violation panic, checked in a child program because that panic ends
// the process.
#include "alloc/src/slice/sort.h"
#include "std/src/panic/catch_unwind.h"
#include "tests/support/child_process.h"
#include "tests/support/element_safety.h"
#include "tests/support/panic_report.h"
#include "tests/support/raise_payload.h"
#include "tests/support/throwing_element.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

using velk::Slice;
using velk::usize;
namespace throwing = velk_test::throwing;
namespace safety = velk_test::element_safety;

// Values are key * 1000 + input position; the comparison looks at the key
// only, so that a completed stable sort can be checked for stability.
constexpr int KEY_SCALE = 1000;

std::vector<int> input_values(usize n) {
  std::mt19937 rng(static_cast<uint32_t>(n));
  std::vector<int> out(n);
  for (usize i = 0; i < n; ++i)
    out[i] =
        static_cast<int>(rng() % (n / 3 + 1)) * KEY_SCALE + static_cast<int>(i);
  return out;
}

template <class E> struct Subject {
  std::vector<E> elements;
  std::vector<int> values() const {
    std::vector<int> out;
    for (const E &e : elements)
      out.push_back(e.get());
    return out;
  }
};

template <class E> Subject<E> make_subject(const std::vector<int> &values) {
  Subject<E> s;
  s.elements.reserve(values.size());
  {
    // Building the subject is not part of the operation under test.
    const long saved = throwing::state.countdown;
    throwing::disarm();
    for (int v : values)
      s.elements.emplace_back(v);
    throwing::state.countdown = saved;
  }
  return s;
}

struct KeyLess {
  template <class E> bool operator()(const E &a, const E &b) const {
    throwing::tick(throwing::COMPARE);
    return a.get() / KEY_SCALE < b.get() / KEY_SCALE;
  }
};

template <class E> void run_sweeps(bool stable) {
  for (usize n : {2, 3, 8, 20, 21, 32, 33, 64, 65, 150, 300}) {
    const std::vector<int> values = input_values(n);
    std::vector<int> sorted = values;
    std::stable_sort(sorted.begin(), sorted.end(), [](int a, int b) {
      return a / KEY_SCALE < b / KEY_SCALE;
    });
    std::vector<int> as_set = values;
    std::sort(as_set.begin(), as_set.end());
    const std::string name = std::string(stable ? "sort" : "sort_unstable") +
                             "/n=" + std::to_string(n);
    safety::Report r = safety::sweep(
        name.c_str(), [&] { return make_subject<E>(values); },
        [&](Subject<E> &s) {
          Slice<E> view(s.elements.data(), s.elements.size());
          if (stable)
            velk::sort_by(view, KeyLess{});
          else
            velk::sort_unstable_by(view, KeyLess{});
        },
        [&](const Subject<E> &s, bool threw) -> std::string {
          std::vector<int> got = s.values();
          if (!threw) {
            if (stable)
              return safety::compare_values(got, sorted);
            for (usize i = 1; i < got.size(); ++i)
              if (got[i] / KEY_SCALE < got[i - 1] / KEY_SCALE)
                return "not sorted at " + std::to_string(i);
          }
          std::sort(got.begin(), got.end());
          return safety::compare_values(got, as_set);
        },
        throwing::COMPARE);
    SCOPED_TRACE(r.line());
    EXPECT_TRUE(r.ok());
    EXPECT_GT(r.failure_points, 0);
  }
}

using BytesElement =
    throwing::Element<throwing::Move::Nothrow, throwing::Relocation::Bytes>;
using MovedElement = throwing::Element<throwing::Move::Nothrow,
                                       throwing::Relocation::ByMoveOnly>;
static_assert(velk::TriviallyRelocatable<BytesElement>);
static_assert(!velk::TriviallyRelocatable<MovedElement>);

TEST(SortElementSafety, ThrowingComparisonAtEveryCallStable) {
  run_sweeps<BytesElement>(true);
  run_sweeps<MovedElement>(true);
}

TEST(SortElementSafety, ThrowingComparisonAtEveryCallUnstable) {
  run_sweeps<BytesElement>(false);
  run_sweeps<MovedElement>(false);
}

// A comparison that panics (and unwinds through the sort's frames) at its
// k-th call, for every k until the sort completes: the view holds each
// element once after every panic, for both sorts and both ways of moving.
template <class E> void sweep_panics(bool stable, usize n) {
  std::mt19937 rng(static_cast<uint32_t>(n + stable));
  std::vector<int> values(n);
  for (usize i = 0; i < n; ++i)
    values[i] = static_cast<int>(rng() % (n / 2 + 1));
  std::vector<int> as_set = values;
  std::sort(as_set.begin(), as_set.end());
  for (long k = 0;; ++k) {
    SCOPED_TRACE("n=" + std::to_string(n) + " k=" + std::to_string(k));
    std::vector<E> v;
    v.reserve(n);
    for (int x : values)
      v.emplace_back(x);
    long calls = 0;
    auto less = [&](const E &a, const E &b) {
      if (calls++ == k)
        velk_test::raise_payload(
            velk::alloc::boxed::BoxAny::make<std::string>("comparison"));
      return a.get() < b.get();
    };
    auto r = velk::std::panic::catch_unwind([&] {
      Slice<E> view(v.data(), v.size());
      if (stable)
        velk::sort_by(view, less);
      else
        velk::sort_unstable_by(view, less);
    });
    std::vector<int> got;
    for (const E &e : v)
      got.push_back(e.get());
    if (r.is_ok()) {
      EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
      EXPECT_GT(k, 0);
      break;
    }
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got, as_set);
  }
}

TEST(SortElementSafety, PanickingComparisonAtEveryCall) {
  const long live_before = throwing::state.live;
  for (bool stable : {true, false})
    for (usize n : {2, 20, 21, 33, 64, 65, 200}) {
      sweep_panics<BytesElement>(stable, n);
      sweep_panics<MovedElement>(stable, n);
    }
  EXPECT_EQ(throwing::state.live, live_before);
  EXPECT_EQ(throwing::state.corrupt, 0);
}

constexpr const char *ORD_VIOLATION =
    "user-provided comparison function does not correctly implement a total "
    "order";

// The child sorts with a comparison that is not an order, for each seed
// from its first argument on, and prints "seed N ok panicked" or "seed N ok
// returned" after each run that ended with a permutation, by the
// order-violation panic unwinding out of the sort or by its return. It exits
// 0 after the last seed; where panics end the process it dies with the
// order-violation panic instead.
TEST(SortElementSafety, ComparisonThatIsNotAnOrder) {
  const char *modes[] = {"random", "always_true", "always_false",
                         "random_throwing", "moved_random"};
  const char *algos[] = {"stable", "unstable"};
  const char *sizes[] = {"21", "100", "2000"};
  constexpr int SEEDS = 40;
  constexpr int MAX_RUNS = 2;
  int panics = 0, permutations = 0;
  for (const char *mode : modes)
    for (const char *algo : algos)
      for (const char *size : sizes) {
        int next_seed = 0;
        for (int run = 0; run < MAX_RUNS && next_seed < SEEDS; ++run) {
          SCOPED_TRACE(std::string(mode) + " " + algo + " n=" + size +
                       " from seed " + std::to_string(next_seed));
          velk_test::ChildResult r = velk_test::run_child_with_args(
              "alloc_slice_bad_order",
              {mode, algo, size, std::to_string(next_seed),
               std::to_string(SEEDS)});
          // Every completed seed was checked by the child.
          std::smatch m;
          std::string out = r.stdout_text;
          int last = next_seed - 1;
          static const std::regex LINE(
              "seed ([0-9]+) ok (panicked|returned)\n");
          for (auto it = std::sregex_iterator(out.begin(), out.end(), LINE);
               it != std::sregex_iterator(); ++it) {
            last = std::stoi((*it)[1]);
            if ((*it)[2] == "panicked")
              ++panics;
            else
              ++permutations;
          }
          if (r.exited()) {
            ASSERT_EQ(r.exit_code(), 0) << r.describe() << r.stderr_text;
            ASSERT_EQ(last, SEEDS - 1);
            break;
          }
          ASSERT_TRUE(r.killed_by(SIGABRT)) << r.describe() << r.stderr_text;
          EXPECT_TRUE(std::regex_search(
              r.stderr_text,
              std::regex(velk_test::panic_report(ORD_VIOLATION))))
              << r.stderr_text;
          ++panics;
          next_seed = last + 2;
        }
      }
  // Both outcomes occur over the table.
  EXPECT_GT(panics, 0);
  EXPECT_GT(permutations, 0);
}

} // namespace
