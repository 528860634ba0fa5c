// The element-safety sweep: runs one container operation with a failure
// injected at its first, second, third ... counted element operation until
// the operation completes, and checks after every run that the container is
// valid and holds what it should, and that no element instance and no heap
// block leaked.
//
//   Report r = sweep(
//       "push",
//       [] { return make_vec(4); },                  // the subject, disarmed
//       [](Vec<E>& v) { v.push(E(9)); },             // the operation
//       [](const Vec<E>& v, bool threw) {            // "" when all is well
//         return same_values(v, threw ? before : after);
//       });
//
// Heap blocks are counted through `count_blocks`, which a child program
// that defines the allocator entry points (recording_allocator.h) points at
// its counter; in other programs it stays null and only instances are
// counted.
//
// The injected failure is a C++ exception or a panic (throwing_element.h).
// A child program fails with panics when VELK_TEST_FAIL_WITH is "panic"
// (element_safety_check.h runs each child both ways); a test in the unit
// test's own process picks the kind with FailWithPanics. The panics are
// silent: a hook that prints nothing is installed while they are injected.
#pragma once

#include "std/src/panic/catch_unwind.h"
#include "std/src/panicking/hook.h"
#include "std/src/panicking/payloads.h"
#include "tests/support/throwing_element.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace velk_test::element_safety {

inline long (*count_blocks)() = nullptr;

// Failures are injected as panics while one of these lives, with a hook
// that prints nothing; the kind and the hook before it come back after.
class FailWithPanics {
public:
  FailWithPanics()
      : saved(throwing::state.fail_with),
        previous(velk::std::panicking::take_hook()) {
    throwing::state.fail_with = throwing::FailWith::Panic;
    velk::std::panicking::set_hook(
        velk::std::panicking::PanicHook::from_fn(silent));
  }
  FailWithPanics(const FailWithPanics &) = delete;
  FailWithPanics &operator=(const FailWithPanics &) = delete;
  ~FailWithPanics() {
    throwing::state.fail_with = saved;
    velk::std::panicking::set_hook(
        static_cast<velk::std::panicking::PanicHook &&>(previous));
  }

private:
  static void silent(const velk::std::panic::PanicHookInfo &) {}

  throwing::FailWith saved;
  velk::std::panicking::PanicHook previous;
};

// A child program started with VELK_TEST_FAIL_WITH=panic injects panics for
// its whole life.
inline FailWithPanics *fail_with_from_environment() {
  const char *kind = std::getenv("VELK_TEST_FAIL_WITH");
  if (kind == nullptr || std::strcmp(kind, "panic") != 0)
    return nullptr;
  return new FailWithPanics();
}
inline FailWithPanics *const FAIL_WITH_FROM_ENVIRONMENT =
    fail_with_from_environment();

// Runs `f`, returning whether an injected failure ended it. A panic that was
// not injected ends the process with its message.
template <class F> bool run_catching(F &&f) {
  switch (throwing::state.fail_with) {
  case throwing::FailWith::Throw:
    try {
      f();
      return false;
    } catch (const throwing::Injected &) {
      return true;
    }
  case throwing::FailWith::Panic: {
    auto r = velk::std::panic::catch_unwind(f);
    if (r.is_ok())
      return false;
    velk::Str text =
        velk::std::panicking::payload_as_str(r.error_ref().as_ref());
    const std::string_view message(text.as_ptr(), text.len());
    if (message != throwing::INJECTED_PANIC) {
      std::fprintf(stderr, "a panic that was not injected: %.*s\n",
                   static_cast<int>(message.size()), message.data());
      std::abort();
    }
    return true;
  }
  }
  return false;
}

struct Report {
  std::string name;
  // The failure points seen: the runs that ended in an injected failure.
  long failure_points = 0;
  bool completed = false;
  std::vector<std::string> problems;

  bool ok() const { return completed && problems.empty(); }
  // "NAME ok POINTS", or "NAME FAILED: PROBLEM; PROBLEM".
  std::string line() const {
    std::string out = name;
    if (ok())
      return out + " ok " + std::to_string(failure_points);
    out += " FAILED:";
    if (!completed)
      out += " never completed;";
    for (const std::string &p : problems)
      out += " " + p + ";";
    return out;
  }
};

inline constexpr long MAX_FAILURE_POINTS = 10'000;

template <class Make, class Op, class Check>
Report sweep(const char *name, Make make, Op op, Check check,
             unsigned counted = throwing::ALL_OPS) {
  using throwing::state;
  Report report;
  report.name = name;
  for (long k = 0; k < MAX_FAILURE_POINTS; ++k) {
    auto problem = [&](const std::string &what) {
      report.problems.push_back("k=" + std::to_string(k) + ": " + what);
    };
    const long live_before = state.live;
    const long corrupt_before = state.corrupt;
    const long blocks_before = count_blocks ? count_blocks() : 0;
    bool threw;
    {
      auto subject = make();
      throwing::arm(k, counted);
      threw = run_catching([&] { op(subject); });
      throwing::disarm();
      std::string fault = check(subject, threw);
      if (!fault.empty())
        problem(fault);
    }
    if (state.live != live_before)
      problem(std::to_string(state.live - live_before) +
              " instances alive after the subject's end");
    if (state.corrupt != corrupt_before)
      problem(std::to_string(state.corrupt - corrupt_before) +
              " uses of a dead or byte-moved instance");
    if (count_blocks && count_blocks() != blocks_before)
      problem(std::to_string(count_blocks() - blocks_before) +
              " heap blocks alive after the subject's end");
    if (!report.problems.empty())
      return report;
    if (!threw) {
      report.completed = true;
      return report;
    }
    ++report.failure_points;
  }
  return report;
}

// "" when `got` equals `want`, else both, for a check's result.
inline std::string compare_values(const std::vector<int> &got,
                                  const std::vector<int> &want) {
  if (got == want)
    return "";
  auto text = [](const std::vector<int> &v) {
    std::string out = "[";
    for (size_t i = 0; i < v.size(); ++i)
      out += (i ? " " : "") + std::to_string(v[i]);
    return out + "]";
  };
  return "holds " + text(got) + ", expected " + text(want);
}

// Prints every report's line and returns a process status: 0 when all are
// ok.
inline int print_reports(const std::vector<Report> &reports) {
  int status = 0;
  for (const Report &r : reports) {
    std::printf("%s\n", r.line().c_str());
    if (!r.ok())
      status = 1;
  }
  return status;
}

// One line of print_reports as a parent test reads it.
struct ReportLine {
  std::string name;
  bool ok = false;
  long failure_points = -1;
  std::string text; // the whole line
};

inline std::vector<ReportLine> parse_report_lines(const std::string &out) {
  std::vector<ReportLine> lines;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos)
      end = out.size();
    ReportLine line;
    line.text = out.substr(start, end - start);
    size_t space = line.text.find(' ');
    line.name = line.text.substr(0, space);
    if (space != std::string::npos &&
        line.text.compare(space, 4, " ok ") == 0) {
      line.ok = true;
      line.failure_points = std::stol(line.text.substr(space + 4));
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

} // namespace velk_test::element_safety
