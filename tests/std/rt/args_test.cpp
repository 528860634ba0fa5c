// The command line captured at load time and stored again by start-up.
#include "std/src/rt/lang_start.h"
#include "std/src/rt/sigpipe.h"
#include "std/src/sys/args/posix/args.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace imp = velk::std::sys::args::posix;

// The kernel's copy of this process's arguments, NUL-separated.
std::vector<std::string> proc_cmdline() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)),
                  std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (size_t at = 0; at < all.size();) {
    size_t end = all.find('\0', at);
    if (end == std::string::npos)
      end = all.size();
    args.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  return args;
}

// This test program's own main never passes its arguments on: only the
// initialiser run at load time can have stored them. The test framework
// removes its own flags from the vector in place, so past argv[0] only the
// count and the place of the vector are compared: the kernel puts the
// environment right after the vector's terminating null.
TEST(ArgsCapture, InitialiserStoresTheCommandLineBeforeMain) {
  const std::vector<std::string> cmdline = proc_cmdline();
  ASSERT_NE(imp::argv(), nullptr);
  ASSERT_EQ(imp::argc(), static_cast<velk::isize>(cmdline.size()));
  EXPECT_EQ(std::string(imp::argv()[0]), cmdline[0]);
  EXPECT_EQ(imp::argv() + imp::argc() + 1, environ);
}

const char *const REPLACEMENT_ARGV[] = {"prog", "--flag", "", "last", nullptr};
constexpr velk::isize REPLACEMENT_ARGC = 4;

velk::i32 check_replacement(const void *) {
  return imp::argc() == REPLACEMENT_ARGC && imp::argv() == REPLACEMENT_ARGV ? 0
                                                                            : 1;
}

[[noreturn]] void start_with_replacement() {
  const velk::std::rt::MainFn program{check_replacement, nullptr};
  _exit(static_cast<int>(velk::std::rt::lang_start_internal(
      program, REPLACEMENT_ARGC, REPLACEMENT_ARGV,
      velk::std::rt::sigpipe::DEFAULT)));
}

TEST(ArgsCapture, StartUpReplacesTheCapturedCommandLine) {
  EXPECT_EXIT(start_with_replacement(), testing::ExitedWithCode(0), "");
}

} // namespace
