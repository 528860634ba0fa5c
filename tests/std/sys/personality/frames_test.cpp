// The personality routine on real frames: test-only assembly frames
// (x86_64/frames.S, aarch64/frames.S) whose personality is
// velk_eh_personality and whose tables mark a cleanup, a catch, a filter, no
// table at all, or a call site missing from the table. Exceptions of a class
// of the test's own and C++ exceptions cross them, raised by the unwinder
// and, for the filter, by a forced unwind.
#include <unwind.h>

#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "std/src/sys/panic_unwind/raise.h"
#include "tests/support/child_process.h"

extern "C" {
using Body = void (*)(void *arg);
void velk_test_cleanup_frame(Body fn, void *arg, int *counter);
void *velk_test_catch_frame(Body fn, void *arg);
void *velk_test_filter_frame(Body fn, void *arg);
void velk_test_no_lsda_frame(Body fn, void *arg);
void velk_test_missing_site_frame(Body fn, void *arg);
void velk_test_stop_frame(Body fn, void *arg);
}

namespace {

// An exception of no language the routine knows.
struct TestException {
  _Unwind_Exception header;
  int deleted = 0;
};

constexpr _Unwind_Exception_Class TEST_CLASS =
    0x0054534554534554; // "TESTEST\0"

void delete_test_exception(_Unwind_Reason_Code, _Unwind_Exception *e) {
  ++reinterpret_cast<TestException *>(e)->deleted;
}

TestException make_exception() {
  TestException e;
  std::memset(&e.header, 0, sizeof e.header);
  e.header.exception_class = TEST_CLASS;
  e.header.exception_cleanup = delete_test_exception;
  return e;
}

// What a raise reports when it returns instead of landing somewhere.
struct Raise {
  TestException *exception;
  _Unwind_Reason_Code returned = _URC_NO_REASON;
};

// Through the library's raise, which repairs a reason code the unwinder
// loses on the way out (the aarch64 libgcc of GCC 12.2, for one).
void raise(void *arg) {
  Raise *r = static_cast<Raise *>(arg);
  r->returned = static_cast<_Unwind_Reason_Code>(
      velk::std::sys::panic_unwind::imp::raise_exception(
          &r->exception->header));
}

// A chain of frames: each body calls the next frame with the rest.
struct Chain {
  Raise *raise;
  int *counter;
};

void cleanup_then_raise(void *arg) {
  Chain *c = static_cast<Chain *>(arg);
  velk_test_cleanup_frame(raise, c->raise, c->counter);
}

void no_lsda_then_raise(void *arg) { velk_test_no_lsda_frame(raise, arg); }

void missing_site_then_raise(void *arg) {
  velk_test_missing_site_frame(raise, arg);
}

TEST(PersonalityFrames, CatchFrameLandsWithTheExceptionInTheDataRegister) {
  TestException e = make_exception();
  Raise r{&e};
  void *caught = velk_test_catch_frame(raise, &r);
  EXPECT_EQ(caught, &e.header);
  EXPECT_EQ(r.returned, _URC_NO_REASON) << "the raise returned";
  EXPECT_EQ(e.deleted, 0);
}

TEST(PersonalityFrames, CatchFrameReturnsNormallyWithoutAnException) {
  int ran = 0;
  void *caught = velk_test_catch_frame(
      [](void *arg) { ++*static_cast<int *>(arg); }, &ran);
  EXPECT_EQ(caught, nullptr);
  EXPECT_EQ(ran, 1);
}

TEST(PersonalityFrames, CleanupFrameRunsItsPadAndResumesToTheCatch) {
  TestException e = make_exception();
  Raise r{&e};
  int cleanups = 0;
  Chain chain{&r, &cleanups};
  void *caught = velk_test_catch_frame(cleanup_then_raise, &chain);
  EXPECT_EQ(caught, &e.header);
  EXPECT_EQ(cleanups, 1);
}

TEST(PersonalityFrames, FilterFrameHandlesARaisedException) {
  TestException e = make_exception();
  Raise r{&e};
  int cleanups = 0;
  Chain chain{&r, &cleanups};
  EXPECT_EQ(velk_test_filter_frame(cleanup_then_raise, &chain), &e.header);
  EXPECT_EQ(cleanups, 1);
}

TEST(PersonalityFrames, FrameWithoutTableIsPassedInBothPhases) {
  TestException e = make_exception();
  Raise r{&e};
  EXPECT_EQ(velk_test_catch_frame(no_lsda_then_raise, &r), &e.header);
  EXPECT_EQ(r.returned, _URC_NO_REASON);
}

TEST(PersonalityFrames, CallSiteMissingFromTheTableFailsTheSearch) {
  TestException e = make_exception();
  Raise r{&e};
  // The catch frame above is never reached: the search stops at the frame
  // whose table does not cover its call, and the raise returns.
  EXPECT_EQ(velk_test_catch_frame(missing_site_then_raise, &r), nullptr);
  EXPECT_EQ(r.returned, _URC_FATAL_PHASE1_ERROR);
}

TEST(PersonalityFrames, VelkPanicReportsTheFailedSearch) {
  velk_test::ChildResult r =
      velk_test::run_child("std_sys_personality_missing_site");
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  EXPECT_EQ(r.stderr_text,
            "fatal runtime error: failed to initiate panic, error 3, "
            "aborting\n");
  EXPECT_EQ(r.stdout_text, "");
}

void throw_cxx(void *) { throw std::runtime_error("from C++"); }

TEST(PersonalityFrames, CxxExceptionsRunCleanupsAndAreCaughtLikeAnyOther) {
  int cleanups = 0;
  struct Arg {
    int *counter;
  } arg{&cleanups};
  void *caught = velk_test_catch_frame(
      [](void *a) {
        velk_test_cleanup_frame(throw_cxx, nullptr,
                                static_cast<Arg *>(a)->counter);
      },
      &arg);
  ASSERT_NE(caught, nullptr);
  _Unwind_Exception *header = static_cast<_Unwind_Exception *>(caught);
  // The C++ runtime's class, "GNUCC++\0" read as a big-endian number.
  EXPECT_EQ(header->exception_class, 0x474e5543432b2b00u);
  EXPECT_EQ(cleanups, 1);
  _Unwind_DeleteException(header);
}

TEST(PersonalityFrames, CxxCatchSeesThroughVelkFrames) {
  int cleanups = 0;
  try {
    velk_test_cleanup_frame(throw_cxx, nullptr, &cleanups);
    FAIL() << "the exception did not propagate";
  } catch (const std::runtime_error &err) {
    EXPECT_STREQ(err.what(), "from C++");
  }
  EXPECT_EQ(cleanups, 1);
}

// Forced unwinding from inside stop frame -> filter frame -> cleanup frame:
// the stop function lets every frame go until it meets the stop frame, then
// jumps back out.
struct Forced {
  TestException exception = make_exception();
  std::jmp_buf back;
  int cleanups = 0;
  int frames_seen = 0;
  void *filter_result = reinterpret_cast<void *>(1);
};

Forced *forced;

_Unwind_Reason_Code stop_at_stop_frame(int, _Unwind_Action actions,
                                       _Unwind_Exception_Class,
                                       _Unwind_Exception *,
                                       _Unwind_Context *context, void *arg) {
  Forced *f = static_cast<Forced *>(arg);
  if (actions & _UA_END_OF_STACK)
    std::abort(); // the stop frame was never seen
  ++f->frames_seen;
  if (_Unwind_GetRegionStart(context) ==
      reinterpret_cast<std::uintptr_t>(&velk_test_stop_frame))
    std::longjmp(f->back, 1);
  return _URC_NO_REASON;
}

void force(void *) {
  _Unwind_ForcedUnwind(&forced->exception.header, stop_at_stop_frame, forced);
  std::abort(); // returns only on failure
}

void cleanup_then_force(void *) {
  velk_test_cleanup_frame(force, nullptr, &forced->cleanups);
}

void filter_then_cleanup(void *) {
  forced->filter_result = velk_test_filter_frame(cleanup_then_force, nullptr);
}

TEST(PersonalityFrames, ForcedUnwindPassesAFilterAndRunsCleanups) {
  Forced f;
  forced = &f;
  if (setjmp(f.back) == 0) {
    velk_test_stop_frame(filter_then_cleanup, nullptr);
    FAIL() << "the forced unwind did not reach the stop frame";
  }
  EXPECT_EQ(f.cleanups, 1);
  // The filter's landing pad never ran: filter_then_cleanup did not return.
  EXPECT_EQ(f.filter_result, reinterpret_cast<void *>(1));
  EXPECT_GE(f.frames_seen, 4);
  _Unwind_DeleteException(&f.exception.header);
  EXPECT_EQ(f.exception.deleted, 1);
}

} // namespace
