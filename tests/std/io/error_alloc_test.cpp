// What I/O errors allocate and free, seen through a child program that
// replaces the heap entry points with counting ones.
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

namespace {

struct AllocCase {
  const char *scenario;
  const char *expected;
};

constexpr AllocCase ALLOC_CASES[] = {
    // Only custom errors touch the heap.
    {"os", "allocs=0 frees=0 live=0 mismatched=0\n"},
    {"kind", "allocs=0 frees=0 live=0 mismatched=0\n"},
    {"const", "allocs=0 frees=0 live=0 mismatched=0\n"},
    // The copied text, the boxed string object and the record.
    {"custom-text", "allocs=3 frees=3 live=0 mismatched=0\n"},
    // Two errors of (boxed object, record), one of them moved through a
    // result and assigned over.
    {"custom-object", "allocs=4 frees=4 live=0 mismatched=0\n"},
    // An object without state has no block of its own: only the record.
    {"custom-empty", "allocs=1 frees=1 live=0 mismatched=0\n"},
};

TEST(ErrorAllocation, CustomRecordsAreFreedOnceWithTheirLayout) {
  for (const AllocCase &c : ALLOC_CASES) {
    SCOPED_TRACE(c.scenario);
    velk_test::ChildOptions o;
    o.args = {c.scenario};
    velk_test::ChildResult r = velk_test::run_child("std_io_alloc_count", o);
    ASSERT_TRUE(r.exited()) << r.describe();
    EXPECT_EQ(r.exit_code(), 0) << r.stderr_text;
    EXPECT_EQ(r.stdout_text, c.expected);
  }
}

TEST(ErrorAllocation, RefusedRecordTakesTheOutOfMemoryPath) {
  velk_test::ChildResult r = velk_test::run_child("std_io_custom_oom");
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  EXPECT_EQ(r.stderr_text, "memory allocation of 24 bytes failed\n");
}

} // namespace
