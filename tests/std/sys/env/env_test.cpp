// The environment under its lock: values are copies, a refused change
// changes nothing, and threads setting, removing and reading variables
// through the library always see whole values.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "std/src/sys/env/posix/env.h"
#include "std/src/sys/fault_injection/fault_injection.h"

namespace {

namespace env = velk::std::sys::env::posix;
namespace fi = velk::std::sys::fault_injection;
using velk::u8;

// An unset variable becomes the text <unset>, which keeps it apart from one that is set but empty
// and comes back as an empty string. The string is built from pointer and length, so no terminator
// is needed.
std::string copy_of(const char *name) {
  velk::Option<velk::alloc::vec::Vec<u8>> v = env::getenv_bytes(name);
  if (v.is_none())
    return "<unset>";
  return std::string(reinterpret_cast<const char *>(v->as_ptr()), v->len());
}

TEST(Environment, SetReadAndRemove) {
  ASSERT_TRUE(env::setenv("VELK_ENV_TEST_A", "one=two").is_ok());
  EXPECT_EQ(copy_of("VELK_ENV_TEST_A"), "one=two");
  // The copy outlives a change.
  velk::Option<velk::alloc::vec::Vec<u8>> before =
      env::getenv_bytes("VELK_ENV_TEST_A");
  ASSERT_TRUE(env::setenv("VELK_ENV_TEST_A", "").is_ok());
  EXPECT_EQ(copy_of("VELK_ENV_TEST_A"), "");
  EXPECT_EQ(before->len(), 7u);
  ASSERT_TRUE(env::unsetenv("VELK_ENV_TEST_A").is_ok());
  EXPECT_EQ(copy_of("VELK_ENV_TEST_A"), "<unset>");
  EXPECT_TRUE(env::unsetenv("VELK_ENV_TEST_A").is_ok());
}

TEST(Environment, ARefusedChangeChangesNothing) {
  ASSERT_TRUE(env::setenv("VELK_ENV_TEST_B", "kept").is_ok());
  struct Case {
    const char *name;
    bool remove;
  };
  // An empty name and a name holding = are refused for setting and removing alike. The last case
  // begins with the name of a variable that exists, so cutting it at the = would remove that
  // variable and fail the check for "kept" below.
  for (Case c : {Case{"", false}, Case{"A=B", false}, Case{"", true},
                 Case{"VELK_ENV_TEST_B=x", true}}) {
    velk::std::io::Result<velk::Unit> r =
        c.remove ? env::unsetenv(c.name) : env::setenv(c.name, "v");
    ASSERT_TRUE(r.is_err()) << c.name;
    EXPECT_TRUE(r.error_ref().raw_os_error() == velk::Some(EINVAL));
  }
  fi::arm({fi::Call::Setenv, 1, fi::Fault::Eio});
  EXPECT_TRUE(env::setenv("VELK_ENV_TEST_B", "changed").is_err());
  EXPECT_TRUE(fi::disarm());
  EXPECT_EQ(copy_of("VELK_ENV_TEST_B"), "kept");
  // Asks the C library directly: had "A=B" been split at its =, a variable A would exist now.
  EXPECT_EQ(std::getenv("A"), nullptr);
  ASSERT_TRUE(env::unsetenv("VELK_ENV_TEST_B").is_ok());
}

TEST(Environment, IntoABufferCopiesAPrefixAndTellsTheLength) {
  ASSERT_TRUE(env::setenv("VELK_ENV_TEST_C", "abcdefghij").is_ok());
  u8 buf[4] = {};
  velk::Option<velk::usize> n =
      env::getenv_into("VELK_ENV_TEST_C", velk::Slice<u8>(buf, 4));
  ASSERT_TRUE(n.is_some());
  // The result is the length of the whole value, 10, not the 4 bytes copied, so a caller can
  // detect a cut value by comparing it with the buffer size.
  EXPECT_EQ(*n, 10u);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buf), 4), "abcd");
  EXPECT_TRUE(env::getenv_into("VELK_ENV_TEST_UNSET", velk::Slice<u8>(buf, 4))
                  .is_none());
  ASSERT_TRUE(env::unsetenv("VELK_ENV_TEST_C").is_ok());
}

// Eight writers set and remove their variables with values of one repeated
// letter and changing length; eight readers read every variable. A read
// sees the variable unset or one whole value: one letter, a length the
// writer used.
TEST(Environment, SixteenThreadsSeeWholeValues) {
  constexpr int WRITERS = 8, READERS = 8;
  std::atomic<bool> stop{false};
  std::atomic<long> reads{0}, torn{0};
  auto name = [](int i) { return "VELK_ENV_RACE_" + std::to_string(i); };
  std::vector<std::thread> threads;
  for (int w = 0; w < WRITERS; ++w)
    threads.emplace_back([&, w] {
      std::string n = name(w);
      for (unsigned k = 0; !stop.load(std::memory_order_relaxed); ++k) {
        // Step 27, for example, builds 28 letters b. Neighbouring steps use different letters, so
        // a mix of two values would show. Every fifth step (4, 9, ...) removes the variable
        // instead.
        std::string value(1 + (k % 200), static_cast<char>('a' + k % 26));
        if (k % 5 == 4)
          EXPECT_TRUE(env::unsetenv(n.c_str()).is_ok());
        else
          EXPECT_TRUE(env::setenv(n.c_str(), value.c_str()).is_ok());
      }
    });
  for (int r = 0; r < READERS; ++r)
    threads.emplace_back([&] {
      while (!stop.load(std::memory_order_relaxed))
        for (int w = 0; w < WRITERS; ++w) {
          std::string v = copy_of(name(w).c_str());
          reads.fetch_add(1, std::memory_order_relaxed);
          if (v == "<unset>")
            continue;
          // An empty string counts as torn too, since no writer sets one. The search gives npos
          // only when every letter equals the first; "aaab" would give 3.
          bool whole = !v.empty() && v.size() <= 200 &&
                       v.find_first_not_of(v[0]) == std::string::npos;
          if (!whole)
            torn.fetch_add(1, std::memory_order_relaxed);
        }
    });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  stop = true;
  for (std::thread &t : threads)
    t.join();
  EXPECT_EQ(torn.load(), 0);
  // Without a single read the check for torn values would pass and prove nothing.
  EXPECT_GT(reads.load(), 0);
  // A writer may stop with its variable still set, so the names are cleared after the join.
  for (int w = 0; w < WRITERS; ++w)
    (void)env::unsetenv(name(w).c_str());
}

} // namespace
