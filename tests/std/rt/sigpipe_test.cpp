// The SIGPIPE policy codes: the disposition start-up sets, whether it counts
// as the program's own choice, and what a broken pipe then does to the
// program and to programs it execs.
#include "std/src/sys/pal/posix/sigpipe.h"
#include "tests/support/child_process.h"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// The codes, spelt out: the policy names are macros next to <signal.h>.
constexpr int CODE_DEFAULT = 0;
constexpr int CODE_INHERIT = 1;
constexpr int CODE_SIG_IGN = 2;
constexpr int CODE_SIG_DFL = 3;

// Bits of the exit status of a process that applied a policy.
constexpr int FLAG_USED = 1;
constexpr int NOW_IGNORED = 2;
constexpr int NOW_DEFAULT = 4;
constexpr int NOW_HANDLER = 8;

void marker_handler(int) {}

// Starts from a handler of its own, so that "left alone" is visible, applies
// the policy and reports the flag and the disposition.
[[noreturn]] void apply_and_report(int code) {
  signal(SIGPIPE, marker_handler);
  velk::std::sys::pal::posix::reset_sigpipe(static_cast<velk::u8>(code));
  struct sigaction now;
  sigaction(SIGPIPE, nullptr, &now);
  int status =
      velk::std::sys::pal::posix::on_broken_pipe_flag_used() ? FLAG_USED : 0;
  if (now.sa_handler == SIG_IGN)
    status |= NOW_IGNORED;
  if (now.sa_handler == SIG_DFL)
    status |= NOW_DEFAULT;
  if (now.sa_handler == marker_handler)
    status |= NOW_HANDLER;
  _exit(status);
}

struct PolicyCase {
  int code;
  int status;
};

const PolicyCase POLICY_CASES[] = {
    {CODE_DEFAULT, NOW_IGNORED},
    {CODE_INHERIT, FLAG_USED | NOW_HANDLER},
    {CODE_SIG_IGN, FLAG_USED | NOW_IGNORED},
    {CODE_SIG_DFL, FLAG_USED | NOW_DEFAULT},
};

TEST(ResetSigpipe, SetsDispositionAndRecordsExplicitPolicy) {
  EXPECT_FALSE(velk::std::sys::pal::posix::on_broken_pipe_flag_used());
  for (const PolicyCase &c : POLICY_CASES) {
    SCOPED_TRACE(c.code);
    EXPECT_EXIT(apply_and_report(c.code), testing::ExitedWithCode(c.status),
                "");
  }
}

struct BrokenPipeCase {
  const char *name;
  int code;
  // SIGPIPE disposition the program is started with (ChildOptions::sigpipe).
  int inherited;
  // The helper's report of what an exec'd program inherits.
  const char *helper;
  // true: the write fails with EPIPE; false: SIGPIPE kills the program.
  bool epipe;
  // qemu-user keeps a handler of its own for every signal on the host and
  // sets the host disposition to SIG_IGN only when the emulated program asks
  // for it. A disposition merely inherited as ignored is therefore lost at
  // the next exec under the emulator, though the program itself sees it.
  bool exec_inherits_under_emulator = true;
};

constexpr int START_DEFAULT = 0;
constexpr int START_IGNORED = 1;

const BrokenPipeCase BROKEN_PIPE_CASES[] = {
    {"DEFAULT ignores", CODE_DEFAULT, START_DEFAULT, "SIG_IGN", true},
    {"DEFAULT ignores an ignored signal", CODE_DEFAULT, START_IGNORED,
     "SIG_IGN", true},
    {"INHERIT keeps the default", CODE_INHERIT, START_DEFAULT, "SIG_DFL",
     false},
    {"INHERIT keeps ignoring", CODE_INHERIT, START_IGNORED, "SIG_IGN", true,
     false},
    {"SIG_IGN ignores", CODE_SIG_IGN, START_DEFAULT, "SIG_IGN", true},
    {"SIG_DFL restores the default", CODE_SIG_DFL, START_IGNORED, "SIG_DFL",
     false},
};

TEST(SigpipePolicy, BrokenPipeFailsOrKillsAsThePolicySays) {
  for (const BrokenPipeCase &c : BROKEN_PIPE_CASES) {
    SCOPED_TRACE(c.name);
    velk_test::ChildOptions options;
    options.sigpipe = c.inherited;
    options.env = {"VELK_TEST_SIGPIPE_CODE=" + std::to_string(c.code),
                   "VELK_TEST_HELPER=" +
                       velk_test::child_path("std_rt_sigpipe_report")};
    velk_test::ChildResult r = velk_test::run_child("std_rt_sigpipe", options);
    if (c.epipe) {
      EXPECT_TRUE(r.exited()) << r.describe();
      EXPECT_EQ(r.exit_code(), 0) << r.describe();
    } else {
      EXPECT_TRUE(r.killed_by(SIGPIPE)) << r.describe();
    }
    const std::string helper_line = std::string("helper ") + c.helper + "\n";
    const std::string write_line = c.epipe ? "EPIPE\n" : "";
    if (!VELK_TEST_UNDER_EMULATOR || c.exec_inherits_under_emulator) {
      EXPECT_EQ(r.stdout_text, helper_line + write_line);
    } else {
      const size_t first_line = r.stdout_text.find('\n') + 1;
      EXPECT_EQ(r.stdout_text.substr(first_line), write_line);
    }
    EXPECT_EQ(r.stderr_text, "");
  }
}

TEST(SigpipePolicy, FailingSignalIsFatal) {
  velk_test::ChildOptions options;
  options.env = {"VELK_TEST_SIGPIPE_CODE=0", "VELK_TEST_FAULT=signal-fails"};
  velk_test::ChildResult r = velk_test::run_child("std_rt_sigpipe", options);
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  EXPECT_EQ(r.stdout_text, "");
  EXPECT_EQ(r.stderr_text,
            "fatal runtime error: assertion failed: signal(libc::SIGPIPE, "
            "handler) != libc::SIG_ERR, aborting\n");
}

TEST(SigpipePolicy, UnknownCodeIsAPanicOfStartUp) {
  for (int code : {4, 255}) {
    SCOPED_TRACE(code);
    velk_test::ChildOptions options;
    options.env = {"VELK_TEST_SIGPIPE_CODE=" + std::to_string(code)};
    velk_test::ChildResult r = velk_test::run_child("std_rt_sigpipe", options);
    EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
    EXPECT_EQ(r.stdout_text, "");
    // The panic is reported, then caught as a bug of start-up.
    const std::string fatal =
        "fatal runtime error: initialization or cleanup bug, aborting\n";
    const size_t message =
        r.stderr_text.find("\ninternal error: entered unreachable code\n");
    EXPECT_NE(message, std::string::npos) << r.stderr_text;
    ASSERT_GE(r.stderr_text.size(), fatal.size()) << r.stderr_text;
    EXPECT_EQ(r.stderr_text.substr(r.stderr_text.size() - fatal.size()), fatal);
  }
}

} // namespace
