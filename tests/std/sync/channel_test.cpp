// Tests of the channel support pieces: the receive error texts and the
// per-thread channel id.
#include "std/src/sync/mpmc/error.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/src/fmt/format_args.h"
#include "std/src/sync/mpmc/waker.h"
#include "tests/support/fmt_render.h"
#include "gtest/gtest.h"

namespace {

namespace mpmc = velk::std::sync::mpmc;

using velk_test::render;

struct ErrorCase {
  std::string display;
  std::string debug;
  std::string expected_display;
  std::string expected_debug;
};

TEST(ChannelErrors, DisplayAndDebugTexts) {
  const ErrorCase cases[] = {
      {render<"{}">(mpmc::RecvError{}), render<"{:?}">(mpmc::RecvError{}),
       "receiving on a closed channel", "RecvError"},
      {render<"{}">(mpmc::TryRecvError::Empty),
       render<"{:?}">(mpmc::TryRecvError::Empty),
       "receiving on an empty channel", "Empty"},
      {render<"{}">(mpmc::TryRecvError::Disconnected),
       render<"{:?}">(mpmc::TryRecvError::Disconnected),
       "receiving on a closed channel", "Disconnected"},
      {render<"{}">(mpmc::RecvTimeoutError::Timeout),
       render<"{:?}">(mpmc::RecvTimeoutError::Timeout),
       "timed out waiting on channel", "Timeout"},
      {render<"{}">(mpmc::RecvTimeoutError::Disconnected),
       render<"{:?}">(mpmc::RecvTimeoutError::Disconnected),
       "channel is empty and sending half is closed", "Disconnected"},
  };
  for (const ErrorCase &c : cases) {
    EXPECT_EQ(c.display, c.expected_display);
    EXPECT_EQ(c.debug, c.expected_debug);
  }
}

// A value whose debug form is the builders' for a struct or a tuple
// without fields named `name`: the oracle for the error types' own forms.
struct UnitByBuilder {
  velk::Str name;
};

} // namespace

template <> struct velk::core::fmt::Debug<UnitByBuilder> {
  static Result fmt(const UnitByBuilder &u, Formatter &f) {
    return f.debug_struct(u.name).finish();
  }
};

namespace {

// The debug forms are names without fields, as the builders write them:
// the same text whatever the width, alignment, sign or alternate flag, where
// the Display texts are padded.
TEST(ChannelErrors, DebugFormsAreTheBuildersUnitForms) {
  struct Row {
    std::string plain, pretty, padded;
    const char *name;
  };
  const Row rows[] = {
      {render<"{:?}">(mpmc::RecvError{}), render<"{:#?}">(mpmc::RecvError{}),
       render<"{:*>+20?}">(mpmc::RecvError{}), "RecvError"},
      {render<"{:?}">(mpmc::TryRecvError::Empty),
       render<"{:#?}">(mpmc::TryRecvError::Empty),
       render<"{:*>+20?}">(mpmc::TryRecvError::Empty), "Empty"},
      {render<"{:?}">(mpmc::TryRecvError::Disconnected),
       render<"{:#?}">(mpmc::TryRecvError::Disconnected),
       render<"{:*>+20?}">(mpmc::TryRecvError::Disconnected), "Disconnected"},
      {render<"{:?}">(mpmc::RecvTimeoutError::Timeout),
       render<"{:#?}">(mpmc::RecvTimeoutError::Timeout),
       render<"{:*>+20?}">(mpmc::RecvTimeoutError::Timeout), "Timeout"},
      {render<"{:?}">(mpmc::RecvTimeoutError::Disconnected),
       render<"{:#?}">(mpmc::RecvTimeoutError::Disconnected),
       render<"{:*>+20?}">(mpmc::RecvTimeoutError::Disconnected),
       "Disconnected"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    const UnitByBuilder oracle{velk::Str(r.name, std::strlen(r.name))};
    EXPECT_EQ(r.plain, render<"{:?}">(oracle));
    EXPECT_EQ(r.pretty, render<"{:#?}">(oracle));
    EXPECT_EQ(r.padded, render<"{:*>+20?}">(oracle));
    EXPECT_EQ(r.padded, r.name);
  }
}

TEST(ChannelErrors, DisplayHonoursWidth) {
  EXPECT_EQ(render<"{:>32}">(mpmc::RecvTimeoutError::Timeout),
            "    timed out waiting on channel");
}

TEST(ChannelThreadId, StablePerThreadAndDistinctAcrossThreads) {
  constexpr int THREADS = 4;
  uintptr_t mine = mpmc::waker::current_thread_id();
  EXPECT_NE(mine, 0u);
  EXPECT_EQ(mpmc::waker::current_thread_id(), mine);
  std::vector<uintptr_t> ids(THREADS);
  std::vector<std::thread> threads;
  // All alive at once, so their markers cannot share an address.
  std::atomic<int> started{0};
  for (int i = 0; i < THREADS; ++i)
    threads.emplace_back([&, i] {
      ids[static_cast<size_t>(i)] = mpmc::waker::current_thread_id();
      started.fetch_add(1);
      while (started.load() < THREADS)
        std::this_thread::yield();
      EXPECT_EQ(mpmc::waker::current_thread_id(), ids[static_cast<size_t>(i)]);
    });
  for (std::thread &t : threads)
    t.join();
  std::set<uintptr_t> distinct(ids.begin(), ids.end());
  distinct.insert(mine);
  EXPECT_EQ(distinct.size(), size_t{THREADS + 1});
}

} // namespace
