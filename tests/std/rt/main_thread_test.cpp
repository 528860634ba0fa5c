// Start-up records the thread that runs it as the main thread, keeping an id
// the thread already had.
#include "std/src/rt/lang_start.h"
#include "std/src/rt/sigpipe.h"
#include "std/src/thread/current/id.h"
#include "std/src/thread/main_thread.h"

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

using velk::std::thread::ThreadId;
namespace id = velk::std::thread::current::id;
namespace main_thread = velk::std::thread::main_thread;

// Exit statuses of the forked processes below.
constexpr int RECORDED = 0;
constexpr int NOT_RECORDED = 1;
constexpr int HAD_AN_ID = 2;

// `context` holds the id the thread is expected to have, or 0 for "a fresh
// one": an id issued after every id that existed when start-up began.
velk::u64 counter_before_start = 0;

velk::i32 check_main_thread(const void *context) {
  const velk::u64 expected = *static_cast<const velk::u64 *>(context);
  velk::Option<ThreadId> mine = id::get();
  velk::Option<ThreadId> main = main_thread::get();
  if (!mine.is_some() || !main.is_some())
    return NOT_RECORDED;
  if (main.unwrap() != mine.unwrap())
    return NOT_RECORDED;
  if (expected != 0)
    return mine.unwrap().as_u64() == expected ? RECORDED : NOT_RECORDED;
  return mine.unwrap().as_u64() > counter_before_start ? RECORDED
                                                       : NOT_RECORDED;
}

int start(velk::u64 expected) {
  const velk::std::rt::MainFn program{check_main_thread, &expected};
  const char *const argv[] = {"prog", nullptr};
  return static_cast<int>(velk::std::rt::lang_start_internal(
      program, 1, argv, velk::std::rt::sigpipe::DEFAULT));
}

[[noreturn]] void start_with_early_id() {
  const velk::u64 early = id::get_or_init().as_u64();
  _exit(start(early));
}

[[noreturn]] void start_on_thread_without_id() {
  int status = NOT_RECORDED;
  std::thread t([&status] {
    if (id::get().is_some()) {
      status = HAD_AN_ID;
      return;
    }
    counter_before_start =
        velk::std::thread::detail::COUNTER.load(velk::atomic::Relaxed);
    status = start(0);
  });
  t.join();
  _exit(status);
}

TEST(MainThread, UnsetWithoutTheRuntimesEntryPoint) {
  EXPECT_FALSE(main_thread::get().is_some());
}

TEST(MainThread, KeepsAnIdTakenBeforeStartUp) {
  EXPECT_EXIT(start_with_early_id(), testing::ExitedWithCode(RECORDED), "");
}

TEST(MainThread, GivesAThreadWithoutIdAFreshOne) {
  EXPECT_EXIT(start_on_thread_without_id(), testing::ExitedWithCode(RECORDED),
              "");
}

} // namespace
