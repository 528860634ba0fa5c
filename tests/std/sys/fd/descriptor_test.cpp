// The shared descriptor surface, tested once over every type that takes it
// (the two pipe ends): conversions, close-on-exec duplication at 3 or
// above, the descriptor flags, the terminal test, the Debug form, and the
// OS error of each operation on a number that is not open.
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "std/src/io/pipe.h"
#include "std/src/sys/fd/descriptor.h"
#include "tests/support/fmt_render.h"

namespace {

namespace io = velk::std::io;

template <class T> int code_of(const io::Result<T> &r) {
  if (r.is_ok())
    return 0;
  velk::Option<int> c = r.error_ref().raw_os_error();
  return c.is_some() ? *c : -1;
}

// A pipe end of type D over a fresh pipe; the other end is kept open as a
// raw number and closed with the fixture.
template <class D> struct PipeEnd {
  int other = -1;
  int mine = -1;
  PipeEnd() {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    bool reader = velk::cxx::is_same_v<D, io::PipeReader>;
    mine = reader ? fds[0] : fds[1];
    other = reader ? fds[1] : fds[0];
  }
  ~PipeEnd() { ::close(other); }
};

template <class D> class DescriptorSurface : public testing::Test {};
using DescriptorTypes = testing::Types<io::PipeReader, io::PipeWriter>;
TYPED_TEST_SUITE(DescriptorSurface, DescriptorTypes);

TYPED_TEST(DescriptorSurface, ConvertsBetweenOwnedBorrowedAndRawForms) {
  using D = TypeParam;
  PipeEnd<D> p;
  D d = D::from_raw_fd(p.mine);
  EXPECT_EQ(d.as_raw_fd(), p.mine);
  EXPECT_EQ(d.as_fd().as_raw_fd(), p.mine);
  EXPECT_EQ(d.as_inner().as_raw_fd(), p.mine);
  int raw = d.into_raw_fd();
  EXPECT_EQ(raw, p.mine);
  // Given up, so not closed when `d` goes.
  { D gone = static_cast<D &&>(d); }
  EXPECT_NE(::fcntl(raw, F_GETFD), -1);
  { D owner = D::from_raw_fd(raw); }
  EXPECT_EQ(::fcntl(raw, F_GETFD), -1); // closed by its owner
}

TYPED_TEST(DescriptorSurface, ClonesAtThreeOrAboveCloseOnExecOnTheSameFile) {
  using D = TypeParam;
  PipeEnd<D> p;
  D d = D::from_raw_fd(p.mine);
  io::Result<D> clone = d.try_clone();
  ASSERT_TRUE(clone.is_ok());
  int c = clone.value_ref().as_raw_fd();
  EXPECT_GE(c, 3);
  EXPECT_NE(c, p.mine);
  EXPECT_NE(::fcntl(c, F_GETFD) & FD_CLOEXEC, 0);
  // The same open file: a byte through one pipe end comes out at the other.
  if constexpr (velk::cxx::is_same_v<D, io::PipeReader>) {
    ASSERT_EQ(::write(p.other, "x", 1), 1);
    char b = 0;
    EXPECT_EQ(::read(c, &b, 1), 1);
    EXPECT_EQ(b, 'x');
  } else {
    ASSERT_EQ(::write(c, "y", 1), 1);
    char b = 0;
    EXPECT_EQ(::read(p.other, &b, 1), 1);
    EXPECT_EQ(b, 'y');
  }
}

TYPED_TEST(DescriptorSurface, SetsTheDescriptorFlags) {
  using D = TypeParam;
  PipeEnd<D> p;
  D d = D::from_raw_fd(p.mine);
  ASSERT_EQ(::fcntl(p.mine, F_SETFD, 0), 0);
  ASSERT_TRUE(d.set_cloexec().is_ok());
  EXPECT_NE(::fcntl(p.mine, F_GETFD) & FD_CLOEXEC, 0);
  ASSERT_TRUE(d.set_cloexec().is_ok()); // already set: unchanged
  EXPECT_NE(::fcntl(p.mine, F_GETFD) & FD_CLOEXEC, 0);

  ASSERT_TRUE(d.set_nonblocking(true).is_ok());
  EXPECT_NE(::fcntl(p.mine, F_GETFL) & O_NONBLOCK, 0);
  ASSERT_TRUE(d.set_nonblocking(false).is_ok());
  EXPECT_EQ(::fcntl(p.mine, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_FALSE(d.is_terminal());
}

TYPED_TEST(DescriptorSurface, ANumberThatIsNotOpenReportsEbadf) {
  using D = TypeParam;
  PipeEnd<D> p;
  ASSERT_EQ(::close(p.mine), 0);
  D d = D::from_raw_fd(p.mine);
  EXPECT_EQ(code_of(d.try_clone()), EBADF);
  EXPECT_EQ(code_of(d.set_cloexec()), EBADF);
  EXPECT_EQ(code_of(d.set_nonblocking(true)), EBADF);
  EXPECT_FALSE(d.is_terminal());
  (void)d.into_raw_fd();
}

TYPED_TEST(DescriptorSurface, DebugFormNamesTheTypeAroundItsFileDesc) {
  using D = TypeParam;
  PipeEnd<D> p;
  D d = D::from_raw_fd(p.mine);
  std::string n = std::to_string(p.mine);
  EXPECT_EQ(velk_test::render<velk::core::fmt::Debug>(d),
            std::string(D::DEBUG_NAME.as_ptr(), D::DEBUG_NAME.len()) +
                "(FileDesc(OwnedFd { fd: " + n + " }))");
}

} // namespace
