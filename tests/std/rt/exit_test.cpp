// How a program started through VELK_MAIN ends: the status of `main`,
// std::process::exit and abort, exactly one termination when threads race to
// exit, and the abort when exit is re-entered.
#include "tests/support/child_process.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>

namespace {

velk_test::ChildResult run_exit_child(const std::string &mode) {
  velk_test::ChildOptions options;
  options.env = {"VELK_TEST_MODE=" + mode};
  return velk_test::run_child("std_rt_exit", options);
}

struct StatusCase {
  const char *mode;
  int status;
};

// The parent sees the low 8 bits of the sign-extended status.
const StatusCase STATUS_CASES[] = {
    {"return 0", 0}, {"return 3", 3}, {"return -1", 255}, {"return 256", 0},
    {"exit 0", 0},   {"exit 7", 7},   {"exit -1", 255},   {"exit 300", 44},
};

TEST(Exit, StatusOfMainOrExitBecomesExitCode) {
  for (const StatusCase &c : STATUS_CASES) {
    SCOPED_TRACE(c.mode);
    velk_test::ChildResult r = run_exit_child(c.mode);
    ASSERT_TRUE(r.exited()) << r.describe();
    EXPECT_EQ(r.exit_code(), c.status);
    // The C-level exit handlers run once, on the thread that exits.
    EXPECT_EQ(r.stdout_text, "atexit on main\natexit done\n");
    EXPECT_EQ(r.stderr_text, "");
  }
}

TEST(Exit, AbortSkipsExitHandlers) {
  velk_test::ChildResult r = run_exit_child("abort");
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  EXPECT_EQ(r.stdout_text, "");
  EXPECT_EQ(r.stderr_text, "");
}

size_t count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + 1))
    ++n;
  return n;
}

struct RaceCase {
  const char *mode;
  // The lines printed before the race starts, by each side.
  std::vector<std::string> starters;
  // Who may win: the name the exit handler reports, and the status.
  std::vector<std::pair<std::string, int>> winners;
};

const RaceCase RACE_CASES[] = {
    {"race-exit",
     {"thread 0 exiting\n", "thread 1 exiting\n"},
     {{"thread 0", 10}, {"thread 1", 11}}},
    {"race-return",
     {"main returning\n", "thread 1 exiting\n"},
     {{"main", 10}, {"thread 1", 11}}},
};

// A few rounds, so that both sides get to win now and then.
constexpr int RACE_ROUNDS = 8;

TEST(Exit, RacingExitsTerminateOnce) {
  for (const RaceCase &c : RACE_CASES) {
    for (int round = 0; round < RACE_ROUNDS; ++round) {
      SCOPED_TRACE(std::string(c.mode) + " round " + std::to_string(round));
      velk_test::ChildResult r = run_exit_child(c.mode);
      ASSERT_TRUE(r.exited()) << r.describe();
      for (const std::string &line : c.starters)
        EXPECT_EQ(count(r.stdout_text, line), 1u) << r.stdout_text;
      // One exit ran its handlers, to the end, and its status won.
      EXPECT_EQ(count(r.stdout_text, "atexit on "), 1u) << r.stdout_text;
      EXPECT_EQ(count(r.stdout_text, "atexit done\n"), 1u) << r.stdout_text;
      int matched = 0;
      for (const auto &[name, status] : c.winners) {
        if (r.stdout_text.find("atexit on " + name + "\n") == std::string::npos)
          continue;
        ++matched;
        EXPECT_EQ(r.exit_code(), status) << r.stdout_text;
      }
      EXPECT_EQ(matched, 1) << r.stdout_text;
      EXPECT_EQ(r.stderr_text, "");
    }
  }
}

TEST(Exit, ReenteredExitAborts) {
  for (const char *mode : {"reenter-exit", "reenter-return"}) {
    SCOPED_TRACE(mode);
    velk_test::ChildResult r = run_exit_child(mode);
    EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
    EXPECT_EQ(r.stdout_text, "atexit on main\natexit done\n");
    EXPECT_NE(r.stderr_text.find("\nstd::process::exit called re-entrantly\n"),
              std::string::npos)
        << r.stderr_text;
  }
}

// The sanitizer runtime owns the allocator, so the child cannot interpose it.
#if !VELK_TEST_UNDER_SANITIZER
TEST(StartUp, AllocatesNothingBeforeMain) {
  const std::vector<int> closed_sets[] = {{}, {0, 1, 2}};
  for (const std::vector<int> &closed : closed_sets) {
    SCOPED_TRACE(closed.size());
    velk_test::ChildOptions options;
    options.close_fds = closed;
    velk_test::ChildResult r = velk_test::run_child("std_rt_no_alloc", options);
    ASSERT_TRUE(r.exited()) << r.describe();
    EXPECT_EQ(r.exit_code(), 0) << "allocations made by start-up";
  }
}
#endif

} // namespace
