// The standard streams seen from outside a program: closed descriptors,
// a broken pipe, the exit flush (and the one case it skips; and for a
// program with a `main` of its own, the flush from the exit handlers), output
// capture across threads, nested and reentrant printing, reading, and
// terminal detection.
#include "tests/support/child_process.h"
#include "tests/support/panic_report.h"

#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace {

velk_test::ChildResult run_streams(const std::string &mode,
                                   const std::string &input = "") {
  velk_test::ChildOptions options;
  options.env = {"VELK_TEST_MODE=" + mode};
  options.stdin_text = input;
  options.timeout_seconds = 30;
  return velk_test::run_child("std_io_stdio_streams", options);
}

// Scenarios that exit normally, with what they leave on each stream.
struct StreamCase {
  const char *mode;
  const char *input;
  int status;
  const char *out;
  const char *err;
};

const StreamCase STREAM_CASES[] = {
    // Writes to a closed descriptor 1 succeed and go nowhere.
    {"closed-stdout", "", 0, "", "printed; flush ok\n"},
    // A closed descriptor 0 is an empty stream; an exact read fails.
    {"closed-stdin", "ignored", 0, "",
     "read_line ok 0\nread_to_end ok 0\nread_exact failed to fill whole "
     "buffer\n"},
    // The exit flush writes text that never saw a newline.
    {"no-newline", "", 0, "text without a newline", ""},
    {"no-newline-exit", "", 3, "exit without a newline", ""},
    // Another thread holds the lock at exit: the flush is skipped rather
    // than waited for, and what main buffered is lost.
    {"held-at-exit", "", 0, "", ""},
    // After the exit flush standard output is unbuffered.
    {"unbuffered-after", "", 0, "before exit, after the flush", ""},
    // The capture takes this thread's prints (both streams); the other
    // thread's go to the real stream.
    {"capture-threads", "", 0,
     "real from the other thread\nthe capture held: captured 1\ncaptured "
     "from stderr\n\n",
     ""},
    // A formatting function that prints borrows the stream between pieces.
    {"nested", "", 0, "outer [inner]value done\n", ""},
    {"reentrant", "", 0, "inner 1\nprintln while held\nouter 2\n", ""},
    {"read-line", "ab\ncd\n", 0, "ok 3 [ab\n]\n", ""},
    {"lines", "one\r\ntwo\n\nthree", 0, "<one>\n<two>\n<>\n<three>\n", ""},
    {"eprint", "", 0, "", "to stderr, unbuffered\n"},
    // A copy takes the bytes standard input buffered first, and writes
    // after what standard output buffered; with nothing buffered the kernel
    // may copy between the descriptors.
    {"copy", "line one\nrest of\nthe input\n", 0,
     "first: line one\nhead rest of\nthe input\n", "copied 18\n"},
    {"copy-direct", "all of\nthe input", 0, "all of\nthe input", "copied 16\n"},
};

TEST(StandardStreams, ChildScenarios) {
  for (const StreamCase &c : STREAM_CASES) {
    SCOPED_TRACE(c.mode);
    velk_test::ChildResult r = run_streams(c.mode, c.input);
    ASSERT_TRUE(r.exited()) << r.describe();
    EXPECT_EQ(r.exit_code(), c.status);
    EXPECT_EQ(r.stdout_text, c.out);
    EXPECT_EQ(r.stderr_text, c.err);
  }
}

// A program with a C++ `main` of its own gets the exit flush from the C
// library's exit handlers, once, however it leaves; after it standard
// output is unbuffered, so a later handler's print is written at once.
const StreamCase PLAIN_MAIN_CASES[] = {
    {"return", "", 0, "no newline", ""},
    {"c-exit", "", 0, "no newline", ""},
    {"process-exit", "", 4, "no newline", ""},
    {"lines", "", 0, "line 1\nline 2\nand a tail", ""},
    {"handler-first", "", 0, "buffered then the handler", ""},
    {"handler-later", "", 0, "buffered then the handler", ""},
    {"unused", "", 0, "", ""},
};

TEST(StandardStreams, APlainMainIsFlushedAtExit) {
  for (const StreamCase &c : PLAIN_MAIN_CASES) {
    SCOPED_TRACE(c.mode);
    velk_test::ChildOptions options;
    options.env = {std::string("VELK_TEST_MODE=") + c.mode};
    options.timeout_seconds = 30;
    velk_test::ChildResult r =
        velk_test::run_child("std_io_stdio_plain_main", options);
    ASSERT_TRUE(r.exited()) << r.describe();
    EXPECT_EQ(r.exit_code(), c.status);
    EXPECT_EQ(r.stdout_text, c.out);
    EXPECT_EQ(r.stderr_text, c.err);
  }
}

TEST(StandardStreams, ABrokenPipePanicsWithTheStreamAndTheError) {
  velk_test::ChildResult r = run_streams("broken-pipe");
  ASSERT_TRUE(r.exited()) << r.describe();
  EXPECT_EQ(r.exit_code(), 101);
  EXPECT_TRUE(std::regex_match(
      r.stderr_text,
      std::regex(velk_test::panic_report(
          "failed printing to stdout: Broken pipe (os error 32)"))))
      << r.stderr_text;
}

// Standard error broken the same way: the panic names the stream, and the
// default hook, whose report to the broken stream fails too, drops that
// failure rather than panicking again, so the process ends with the panic
// status, not an abort. The child's own hook passes the message to the
// standard error it began with, where it can be read.
TEST(StandardStreams, ABrokenStderrPanicsAndTheReportIsDropped) {
  velk_test::ChildResult r = run_streams("broken-stderr");
  ASSERT_TRUE(r.exited()) << r.describe();
  EXPECT_EQ(r.exit_code(), 101);
  EXPECT_EQ(r.stderr_text,
            "failed printing to stderr: Broken pipe (os error 32)\n");
}

// Each handle and lock asks its own descriptor: one digit per stdin,
// stdin lock, stdout, stdout lock, stderr, stderr lock.
struct TerminalCase {
  const char *fds; // what descriptors 0, 1 and 2 are pointed at
  std::vector<int> close_fds;
  const char *answers;
};

const TerminalCase TERMINAL_CASES[] = {
    {"tty tty tty", {}, "111111"},
    {"pipe pipe pipe", {}, "000000"},
    {"null null null", {}, "000000"},
    {"tty pipe null", {}, "110000"},
    {"null tty pipe", {}, "001100"},
    {"pipe null tty", {}, "000011"},
    // The pipes the program was started with.
    {"keep keep keep", {}, "000000"},
    // A descriptor closed at start is reopened on /dev/null by the runtime;
    // the pseudo-terminals show the answer is not fixed at start.
    {"keep tty tty", {0}, "001111"},
};

TEST(StandardStreams, IsTerminalAnswersForEachDescriptor) {
  for (const TerminalCase &c : TERMINAL_CASES) {
    SCOPED_TRACE(c.fds);
    velk_test::ChildOptions options;
    options.env = {std::string("VELK_TEST_FDS=") + c.fds};
    options.close_fds = c.close_fds;
    velk_test::ChildResult r =
        velk_test::run_child("std_io_stdio_terminal", options);
    ASSERT_TRUE(r.exited()) << r.describe();
    EXPECT_EQ(r.exit_code(), 0);
    EXPECT_EQ(r.stderr_text, std::string(c.answers) + "\n");
  }
}

} // namespace
