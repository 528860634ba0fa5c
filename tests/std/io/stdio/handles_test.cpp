// The handles and locks of the standard streams in-process: their debug
// forms, and the borrow rule of one operation at a time.
#include "std/src/io/stdio/stdio.h"

#include "tests/support/catch_panic.h"
#include "tests/support/fmt_render.h"

#include <gtest/gtest.h>

namespace {

namespace io = velk::std::io;
using velk_test::render;

TEST(StdioHandles, DebugFormsNameTheTypeAndHideTheState) {
  EXPECT_EQ(render<velk::core::fmt::Debug>(io::stdin()), "Stdin { .. }");
  EXPECT_EQ(render<velk::core::fmt::Debug>(io::stdout()), "Stdout { .. }");
  EXPECT_EQ(render<velk::core::fmt::Debug>(io::stderr()), "Stderr { .. }");
  {
    io::stdio::StdinLock lock = io::stdin().lock();
    EXPECT_EQ(render<velk::core::fmt::Debug>(lock), "StdinLock { .. }");
  }
  io::stdio::StdoutLock out = io::stdout().lock();
  EXPECT_EQ(render<velk::core::fmt::Debug>(out), "StdoutLock { .. }");
  io::stdio::StderrLock err = io::stderr().lock();
  EXPECT_EQ(render<velk::core::fmt::Debug>(err), "StderrLock { .. }");
}

TEST(StdioHandles, ASecondBorrowInsideOneOperationPanics) {
  io::stdio::detail::BorrowCell<int> cell(7);
  {
    auto first = cell.borrow_mut();
    EXPECT_EQ(*first, 7);
    EXPECT_EQ(velk_test::panic_message([&] { (void)cell.borrow_mut(); }),
              "RefCell already borrowed");
  }
  // Released with the first borrow: borrowing again works.
  auto again = cell.borrow_mut();
  EXPECT_EQ(*again, 7);
}

} // namespace
