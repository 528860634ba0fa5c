// The debug forms of thread ids and thread handles.
#include <gtest/gtest.h>

#include "alloc/src/string.h"
#include "core/src/fmt/format_args.h"
#include "std/src/thread/thread.h"
#include "std/src/thread/thread_id.h"
#include "tests/support/fmt_sink.h"

namespace {

using velk::std::thread::Thread;
using velk::std::thread::ThreadId;
using velk_test::try_render;

TEST(ThreadDebug, ShowsTheIdAndTheName) {
  ThreadId id = ThreadId::from_u64_unchecked(9001);
  EXPECT_EQ(try_render<"{:?}">(id), "ThreadId(9001)");
  // The alternate form puts the single field on a line of its own, indented by four spaces and
  // followed by a comma.
  EXPECT_EQ(try_render<"{:#?}">(id), "ThreadId(\n    9001,\n)");
  Thread named =
      Thread::new_(id, velk::Some(velk::alloc::string::String::from("worker")));
  EXPECT_EQ(try_render<"{:?}">(named),
            "Thread { id: ThreadId(9001), name: Some(\"worker\"), .. }");
  // With no name given, the field prints as None. This holds while 9002 is not the recorded main
  // thread's id, since such a handle reports "main" instead.
  Thread unnamed = Thread::new_(ThreadId::from_u64_unchecked(9002), velk::None);
  EXPECT_EQ(try_render<"{:?}">(unnamed),
            "Thread { id: ThreadId(9002), name: None, .. }");
}

} // namespace
