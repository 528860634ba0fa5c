// Start-up reopens closed standard descriptors on /dev/null and leaves open
// ones alone, through poll or, where poll fails, fcntl.
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What the fds child reports for each descriptor.
constexpr const char *NULL_FD = "null rdwr inherit";
// Descriptors the child keeps open are pipes, so finding a pipe here rather than /dev/null shows
// that start-up left that descriptor alone.
constexpr const char *STDIN_PIPE = "pipe rdonly inherit";
constexpr const char *OUTPUT_PIPE = "pipe wronly inherit";

struct FdCase {
  const char *name;
  std::vector<int> closed;
  const char *fault;
  const char *fd0;
  const char *fd1;
  // Expected state of descriptor 2, in the same wording as the constants above.
  const char *fd2;
  // Descriptors that share fd 0's open file description, and the number of
  // poll, dup and open("/dev/null") calls start-up made.
  const char *shared;
  // Failed calls count too: in the dup-emfile case both dups fail and each is replaced by an open,
  // so one open becomes three.
  const char *calls;
};

// A new descriptor takes the lowest free number, which fixes the expected values. With 0 and 2
// closed, the open lands on 0 and one dup fills 2, hence " 2" as shared. With only 1 closed, the
// open fills it and no dup is needed.
const FdCase FD_CASES[] = {
    {"all closed: one open, two dups",
     {0, 1, 2},
     "",
     NULL_FD,
     NULL_FD,
     NULL_FD,
     " 1 2",
     "poll 1 dup 2 open 1"},
    {"only 1 closed",
     {1},
     "",
     STDIN_PIPE,
     NULL_FD,
     OUTPUT_PIPE,
     "",
     "poll 1 dup 0 open 1"},
    {"0 and 2 closed",
     {0, 2},
     "",
     NULL_FD,
     OUTPUT_PIPE,
     NULL_FD,
     " 2",
     "poll 1 dup 1 open 1"},
    {"none closed",
     {},
     "",
     STDIN_PIPE,
     OUTPUT_PIPE,
     OUTPUT_PIPE,
     "",
     "poll 1 dup 0 open 0"},
    {"poll interrupted once is repeated",
     {0, 1, 2},
     "poll-eintr",
     NULL_FD,
     NULL_FD,
     NULL_FD,
     " 1 2",
     "poll 2 dup 2 open 1"},
    {"poll EINVAL falls back to fcntl",
     {0, 1, 2},
     "poll-einval",
     NULL_FD,
     NULL_FD,
     NULL_FD,
     " 1 2",
     "poll 1 dup 2 open 1"},
    {"poll EAGAIN falls back to fcntl",
     {1},
     "poll-eagain",
     STDIN_PIPE,
     NULL_FD,
     OUTPUT_PIPE,
     "",
     "poll 1 dup 0 open 1"},
    {"poll ENOMEM falls back to fcntl",
     {0, 2},
     "poll-enomem",
     NULL_FD,
     OUTPUT_PIPE,
     NULL_FD,
     " 2",
     "poll 1 dup 1 open 1"},
    {"failed dup opens /dev/null again",
     {0, 1, 2},
     "dup-emfile",
     NULL_FD,
     NULL_FD,
     NULL_FD,
     "",
     "poll 1 dup 2 open 3"},
};

// A file that is missing or cannot be opened reads as an empty string, which the abort test relies
// on.
std::string read_file(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Starts the child with `closed` descriptors shut and `fault` injected; it
// writes its report to dir/report.
velk_test::ChildResult run_fds_child(const velk_test::TempDir &dir,
                                     const std::vector<int> &closed,
                                     const char *fault) {
  velk_test::ChildOptions options;
  options.close_fds = closed;
  // The report goes through a file because standard output may itself be closed or on /dev/null.
  options.env = {"VELK_TEST_REPORT=" + dir.join("report"),
                 std::string("VELK_TEST_FAULT=") + fault};
  return velk_test::run_child("std_rt_fds", options);
}

TEST(StandardFds, ClosedDescriptorsAreOpenedOnDevNull) {
  for (const FdCase &c : FD_CASES) {
    SCOPED_TRACE(c.name);
    velk_test::TempDir dir;
    velk_test::ChildResult r = run_fds_child(dir, c.closed, c.fault);
    ASSERT_TRUE(r.exited()) << r.describe();
    // A failed ASSERT leaves the whole test, so later cases are then not run.
    ASSERT_EQ(r.exit_code(), 0) << r.describe();
    // `shared` brings its own leading space, so " 1 2" gives "shares-with-fd0 1 2" and an empty
    // one leaves the bare label.
    std::string expected = std::string("fd0 ") + c.fd0 + "\nfd1 " + c.fd1 +
                           "\nfd2 " + c.fd2 + "\nshares-with-fd0" + c.shared +
                           "\n" + c.calls + "\n";
    EXPECT_EQ(read_file(dir.join("report")), expected);
  }
}

struct AbortCase {
  const char *name;
  std::vector<int> closed;
  const char *fault;
};

// EPERM is neither retried like EINTR nor passed to fcntl like EINVAL, EAGAIN and ENOMEM, so it
// aborts even with nothing closed.
const AbortCase ABORT_CASES[] = {
    {"poll fails with an unexpected error", {}, "poll-eperm"},
    {"poll fails unexpectedly, descriptor 0 closed", {0}, "poll-eperm"},
    {"/dev/null cannot be opened", {1}, "open-enoent"},
};

TEST(StandardFds, UnexpectedFailureAbortsWithoutMessage) {
  for (const AbortCase &c : ABORT_CASES) {
    SCOPED_TRACE(c.name);
    velk_test::TempDir dir;
    velk_test::ChildResult r = run_fds_child(dir, c.closed, c.fault);
    EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
    // No case closes descriptor 2, so empty text means that nothing was written.
    EXPECT_EQ(r.stderr_text, "");
    EXPECT_EQ(read_file(dir.join("report")), "") << "main ran";
  }
}

} // namespace
