// The report a panic leaves on standard error, as a regular expression for
// tests of child programs: "\nthread '<name>' (<tid>) panicked at
// <file>:<line>:<column>:\n<message>\n", then the one-time note on
// backtraces; and a table-driven check of a child that panics once per
// argument.
#pragma once

#include <csignal>
#include <regex>
#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/child_process.h"

namespace velk_test {

// `text` with every character that is special in an ECMAScript regular
// expression escaped, so that it matches only itself.
inline std::string regex_literal(const std::string &text) {
  constexpr std::string_view SPECIAL = "\\^$.|?*+()[]{}";
  std::string out;
  for (char c : text) {
    if (SPECIAL.find(c) != std::string::npos)
      out += '\\';
    out += c;
  }
  return out;
}

// The note the first report of a process ends with when no backtrace is
// asked for.
inline const std::string BACKTRACE_NOTE =
    "note: run with `VELK_BACKTRACE=1` environment variable to display a "
    "backtrace\n";

// The report's lines up to the message: the thread's name and kernel id,
// and a location in a file whose path matches `file_pattern`.
inline std::string report_head(const std::string &file_pattern = "[^\n]+") {
  return "\nthread '[^'\n]*' \\([0-9]+\\) panicked at " + file_pattern +
         ":[0-9]+:[0-9]+:\n";
}

// The line of a panic that no frame catches: unwinding finds no handler
// (end of stack, reason 5) and the process aborts.
inline const std::string UNCAUGHT_PANIC_LINE =
    "fatal runtime error: failed to initiate panic, error 5, aborting\n";

// A pattern for one whole panic report with exactly `message`, raised in a
// file whose path matches `file_pattern` (a regular expression; by default
// any path), with or without the note, and with or without the line of a
// panic nothing catches (a program's main is caught by the runtime, a plain
// main is not). The thread id, line and column vary and match any number.
// Both ECMAScript and POSIX extended expressions.
inline std::string panic_report(const std::string &message,
                                const std::string &file_pattern = "[^\n]+") {
  return report_head(file_pattern) + regex_literal(message) + "\n(" +
         regex_literal(BACKTRACE_NOTE) + ")?(" +
         regex_literal(UNCAUGHT_PANIC_LINE) + ")?";
}

// The same for a panic that may not unwind: the report, then the line of
// the abort.
inline std::string
nounwind_panic_report(const std::string &message,
                      const std::string &file_pattern = "[^\n]+") {
  return report_head(file_pattern) + regex_literal(message) +
         "\nthread caused non-unwinding panic\\. aborting\\.\n";
}

// One run of a child that must panic: the argument that picks the broken
// contract, the panic's message, and optionally a regular expression the
// reported file must match whole (by default any path).
struct PanicCase {
  const char *operation;
  const char *message;
  const char *file = nullptr;
};

// Starts child `name` once per case with the case's operation as its only
// argument; each run must die of SIGABRT with the case's panic report on
// standard error (nothing catches the panic in a plain main), raised in the
// case's file when it names one.
inline void expect_each_run_panics(const std::string &name,
                                   std::span<const PanicCase> cases) {
  for (const PanicCase &c : cases) {
    SCOPED_TRACE(c.operation);
    ChildResult r = run_child_with_args(name, {c.operation});
    EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
    // The location varies with the build; the message line is exact.
    std::regex report(c.file == nullptr ? panic_report(c.message)
                                        : panic_report(c.message, c.file));
    EXPECT_TRUE(std::regex_search(r.stderr_text, report)) << r.stderr_text;
  }
}

} // namespace velk_test
