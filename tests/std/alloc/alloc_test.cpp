// The heap entry points, the system allocator's routing and the out-of-memory
// path, observed from child programs linked against the shared object.
#include "alloc/src/alloc/global.h"
#include "tests/support/child_process.h"

#include <csignal>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using testing::HasSubstr;
using velk_test::ChildOptions;
using velk_test::ChildResult;
using velk_test::run_child;

struct RoutingCase {
  std::vector<std::string> args;
  const char *expected; // C calls made, then the child's verdict
};

// Alignments up to 16 with a size of at least the alignment go to the plain
// C functions; everything else to posix_memalign with at least 8.
const RoutingCase ROUTING_CASES[] = {
    {{"alloc", "32", "16"}, "malloc 32\nok\n"},
    {{"alloc", "16", "16"}, "malloc 16\nok\n"},
    {{"alloc", "1", "1"}, "malloc 1\nok\n"},
    {{"alloc", "8", "16"}, "posix_memalign 16 8\nok\n"},
    {{"alloc", "2", "4"}, "posix_memalign 8 2\nok\n"},
    {{"alloc", "64", "32"}, "posix_memalign 32 64\nok\n"},
    {{"alloc", "4096", "4096"}, "posix_memalign 4096 4096\nok\n"},
    {{"alloc_zeroed", "32", "16"}, "calloc 32 1\nok\n"},
    {{"alloc_zeroed", "8", "16"}, "posix_memalign 16 8\nok\n"},
    {{"alloc_zeroed", "100", "64"}, "posix_memalign 64 100\nok\n"},
    {{"dealloc", "8", "16"}, "free\nok\n"},
    {{"dealloc", "32", "8"}, "free\nok\n"},
    {{"realloc", "64", "8", "128"}, "realloc 128\ncopied\n"},
    {{"realloc", "64", "16", "16"}, "realloc 16\ncopied\n"},
    // New size below the alignment: the fallback, even at alignment 16.
    {{"realloc", "32", "16", "8"}, "posix_memalign 16 8\nfree\ncopied\n"},
    // Over-aligned blocks: a fresh block, min(old, new) bytes, old freed.
    {{"realloc", "100", "64", "200"}, "posix_memalign 64 200\nfree\ncopied\n"},
    {{"realloc", "100", "64", "40"}, "posix_memalign 64 40\nfree\ncopied\n"},
    // The fresh allocation fails: null, and the old block is kept as it was.
    {{"realloc", "100", "64", "200", "fail"},
     "posix_memalign 64 200\nnull, old block intact\n"},
};

TEST(SystemAllocator, RoutesByAlignmentAndSize) {
#if VELK_TEST_UNDER_SANITIZER
  // The sanitizer runtime replaces malloc and its relatives itself and
  // allocates while it starts, before the child's definitions can find the
  // next ones with dlsym: the interposing child crashes at start-up.
  GTEST_SKIP() << "interposing the malloc family conflicts with the sanitizer";
#endif
  for (const RoutingCase &c : ROUTING_CASES) {
    std::string joined;
    for (const std::string &a : c.args)
      joined += a + " ";
    SCOPED_TRACE(joined);
    ChildOptions options;
    options.args = c.args;
    ChildResult r = run_child("std_alloc_system_routing", options);
    ASSERT_TRUE(r.exited()) << r.describe();
    EXPECT_EQ(r.exit_code(), 0) << r.describe();
    EXPECT_EQ(r.stdout_text, c.expected);
  }
}

struct OwnAllocatorCase {
  const char *scenario;
  const char *expected;
};

// Every line below is a call the library made into the program's own
// allocator.
const OwnAllocatorCase OWN_ALLOCATOR_CASES[] = {
    // Bytes grow 0 -> 8 -> 16 -> 32.
    {"push_bytes",
     "alloc 8 1\nrealloc 8 1 16\nrealloc 16 1 32\ndealloc 32 1\n"},
    // 24-byte records grow 0 -> 4 -> 8.
    {"push_records24", "alloc 96 8\nrealloc 96 8 192\ndealloc 192 8\n"},
    // 2 KiB records grow 0 -> 1 -> 2 -> 4.
    {"push_records2k", "alloc 2048 8\nrealloc 2048 8 4096\n"
                       "realloc 4096 8 8192\ndealloc 8192 8\n"},
    // Capacity 10, length 10: reserving 100 gives 110, reserving 5 gives 20.
    {"reserve_beats_doubling",
     "capacities 110 20\nalloc 40 4\nalloc 40 4\nrealloc 40 4 440\n"
     "realloc 40 4 80\ndealloc 80 4\ndealloc 440 4\n"},
    {"string_growth", "text hello, world!\nalloc 5 1\nrealloc 5 1 12\n"
                      "realloc 12 1 24\ndealloc 24 1\n"},
    {"shrink", "capacity 0\nalloc 20 2\nrealloc 20 2 6\ndealloc 6 2\n"},
    // The empty class and the empty array never reach the allocator.
    {"boxes", "values 7 0\nalloc 8 8\ndealloc 8 8\n"},
    {"zeroed", "first 0\nalloc_zeroed 16 4\ndealloc 16 4\n"},
    {"try_reserve_refused",
     "error memory allocation failed because the memory allocator returned an "
     "error; size 4096\nafter capacity 8 len 1 first 42\n"
     "alloc 8 1\nrealloc 8 1 4096\ndealloc 8 1\n"},
    // The message's copy, its boxed string and the error's record.
    {"io_error_message", "kind other 1\nalloc 4 1\nalloc 24 8\nalloc 24 8\n"
                         "dealloc 4 1\ndealloc 24 8\ndealloc 24 8\n"},
};

TEST(HeapEntryPoints, ProgramDefinitionsServeTheLibrary) {
  for (const OwnAllocatorCase &c : OWN_ALLOCATOR_CASES) {
    SCOPED_TRACE(c.scenario);
    ChildOptions options;
    options.args = {c.scenario};
    ChildResult r = run_child("std_alloc_own_allocator", options);
    ASSERT_TRUE(r.exited()) << r.describe();
    EXPECT_EQ(r.exit_code(), 0) << r.describe();
    EXPECT_EQ(r.stdout_text, c.expected);
  }
}

TEST(HeapEntryPoints, AreExportedByTheSharedObject) {
  ChildResult r = run_child("std_alloc_exports");
  ASSERT_EQ(r.exit_code(), 0) << r.describe();
  std::vector<std::string> lines;
  for (size_t at = 0; at < r.stdout_text.size();) {
    size_t nl = r.stdout_text.find('\n', at);
    lines.push_back(r.stdout_text.substr(at, nl - at));
    at = nl + 1;
  }
  ASSERT_EQ(lines.size(), 12u) << r.stdout_text;
  for (const std::string &line : lines) {
    EXPECT_THAT(line, testing::MatchesRegex("__(velk|rdl)_[a-z0-9_]+ "
                                            ".*/libvelk\\.so[.0-9]*"));
  }
}

TEST(OutOfMemory, DefaultHookPrintsTheSizeAndAborts) {
  ChildResult r = run_child("std_alloc_oom_default");
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  EXPECT_EQ(r.stderr_text, "memory allocation of 4096 bytes failed\n");
}

TEST(OutOfMemory, ProgramDefinitionOfTheHandlerServesTheLibrary) {
  ChildResult r = run_child("std_alloc_oom_handler");
  ASSERT_TRUE(r.exited()) << r.describe();
  EXPECT_EQ(r.exit_code(), 7) << r.describe();
  EXPECT_EQ(r.stderr_text, "program's handler saw size 4096 align 1\n");
}

TEST(OutOfMemory, CustomHookRunsOnceThenTheProcessAborts) {
  ChildResult r = run_child("std_alloc_oom_hook");
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  EXPECT_EQ(r.stderr_text, "hook saw size 4096 align 32\n");
}

TEST(OutOfMemory, SystemErrorHandlerPanicsWithoutUnwinding) {
  ChildResult r = run_child("std_alloc_rdl_error_handler");
  EXPECT_TRUE(r.killed_by(SIGABRT)) << r.describe();
  EXPECT_THAT(r.stderr_text,
              HasSubstr(":\nmemory allocation of 4096 bytes failed\n"));
}

TEST(HeapEntryPoints, OutOfMemoryAbortsInsteadOfPanicking) {
  EXPECT_EQ(__velk_alloc_error_handler_should_panic_v2(), 0);
}

TEST(HeapEntryPoints, ZeroedBlocksAreZeroAndAligned) {
  // Over-aligned requests do not come from calloc, so the zeroing is ours.
  struct Case {
    size_t size, align;
  };
  const Case cases[] = {{8, 16}, {100, 64}, {4096, 4096}, {24, 8}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.align);
    auto *p =
        static_cast<unsigned char *>(__velk_alloc_zeroed(c.size, c.align));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.align, 0u);
    for (size_t i = 0; i < c.size; ++i)
      ASSERT_EQ(p[i], 0) << "byte " << i;
    __velk_dealloc(p, c.size, c.align);
  }
}

} // namespace
