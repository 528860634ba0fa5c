// GoogleTest checks over element-safety sweeps (element_safety.h): run in
// this process, or by a child program that prints their reports.
#pragma once

#include "tests/support/child_process.h"
#include "tests/support/element_safety.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace velk_test::element_safety {

// A sweep that is expected, and whether its operation reaches an element
// operation that can fail (else it must report no failure point at all).
struct Expected {
  std::string name;
  bool can_fail;
};

inline void expect_report(const Report &r, bool can_fail) {
  SCOPED_TRACE(r.name);
  EXPECT_TRUE(r.ok()) << r.line();
  if (can_fail)
    EXPECT_GT(r.failure_points, 0) << r.line();
  else
    EXPECT_EQ(r.failure_points, 0) << r.line();
}

// Checks in-process sweeps that carry their report beside the name and
// whether they can fail (as the cells' sweeps do).
template <class Sweep> void expect_sweeps(const std::vector<Sweep> &sweeps) {
  for (const Sweep &s : sweeps) {
    SCOPED_TRACE(s.name);
    expect_report(s.report, s.can_fail);
  }
}

// Runs `f` twice: with the injected failures thrown, then panicking.
template <class F> void for_each_failure_kind(F f) {
  {
    SCOPED_TRACE("failures thrown");
    f();
  }
  {
    SCOPED_TRACE("failures panicking");
    FailWithPanics panics;
    f();
  }
}

// Runs the child program `child` twice, with the injected failures thrown
// and then panicking; both times its reports must be `expected`, in order.
inline void expect_child_sweeps(const std::string &child,
                                const std::vector<Expected> &expected) {
  for (const char *kind : {"throw", "panic"}) {
    SCOPED_TRACE(std::string("failures injected as ") + kind);
    ChildOptions options;
    options.env = {std::string("VELK_TEST_FAIL_WITH=") + kind};
    ChildResult r = run_child(child, options);
    ASSERT_TRUE(r.exited()) << r.describe() << "\n" << r.stderr_text;
    EXPECT_EQ(r.stderr_text, "");
    std::vector<ReportLine> lines = parse_report_lines(r.stdout_text);
    ASSERT_EQ(lines.size(), expected.size()) << r.stdout_text;
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(expected[i].name);
      EXPECT_EQ(lines[i].name, expected[i].name);
      EXPECT_TRUE(lines[i].ok) << lines[i].text;
      if (expected[i].can_fail)
        EXPECT_GT(lines[i].failure_points, 0) << lines[i].text;
      else
        EXPECT_EQ(lines[i].failure_points, 0) << lines[i].text;
    }
    EXPECT_EQ(r.exit_code(), 0);
  }
}

} // namespace velk_test::element_safety
