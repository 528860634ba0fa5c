// The descriptor types and FileDesc's calls: ownership and closing,
// close-on-exec duplication, clamped vectored calls, anonymous pipes,
// terminal detection; one success and one failure per wrapper.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "std/src/io/is_terminal.h"
#include "std/src/io/pipe.h"
#include "std/src/os/fd/owned.h"
#include "std/src/sys/fd/posix/file_desc.h"
#include "tests/support/catch_panic.h"
#include "tests/support/fmt_render.h"
#include "tests/support/io_script.h"
#include "tests/support/temp_dir.h"

namespace {

namespace io = velk::std::io;
using velk::Slice;
using velk::u8;
using velk::usize;
using velk::std::os::fd::OwnedFd;
using velk::std::sys::fd::posix::FileDesc;

// F_GETFD changes nothing and fails on a number that is not open. It says nothing about which file
// is behind the number, so a number that has been reused counts as open.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }
// Meaningful only for an open number: on failure fcntl returns -1, which has every bit set and
// would read as close-on-exec.
bool is_cloexec(int fd) { return (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0; }

TEST(OwnedFd, ClosesExactlyOnceAndRefusesMinusOne) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    OwnedFd a = OwnedFd::from_raw_fd(fds[0]);
    // At the end of the block b is destroyed first and closes the number; a must then have nothing
    // left to close.
    OwnedFd b = static_cast<OwnedFd &&>(a); // a owns nothing now
    EXPECT_EQ(b.as_raw_fd(), fds[0]);
    EXPECT_TRUE(is_open(fds[0]));
  }
  EXPECT_FALSE(is_open(fds[0]));
  {
    OwnedFd w = OwnedFd::from_raw_fd(fds[1]);
    int raw = w.into_raw_fd();
    EXPECT_EQ(raw, fds[1]);
  }
  EXPECT_TRUE(is_open(fds[1])); // given up, not closed
  ::close(fds[1]);
  EXPECT_EQ(velk_test::panic_message([] { (void)OwnedFd::from_raw_fd(-1); }),
            "fd != -1");
  EXPECT_EQ(velk_test::panic_message(
                [] { (void)velk::std::os::fd::BorrowedFd::borrow_raw(-1); }),
            "fd != -1");
}

TEST(OwnedFd, DuplicatesLandAtThreeOrAboveCloseOnExec) {
  // Number 0 is only borrowed, so it stays open afterwards, but it has to be open when the test
  // starts. A duplicate at 3 or above keeps clear of the standard streams, 0 to 2.
  auto dup = velk::std::os::fd::BorrowedFd::borrow_raw(0).try_clone_to_owned();
  ASSERT_TRUE(dup.is_ok());
  EXPECT_GE(dup.value_ref().as_raw_fd(), 3);
  EXPECT_TRUE(is_cloexec(dup.value_ref().as_raw_fd()));
  // A closed number fails with EBADF.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  ::close(fds[1]);
  auto bad =
      velk::std::os::fd::BorrowedFd::borrow_raw(fds[0]).try_clone_to_owned();
  ASSERT_TRUE(bad.is_err());
  EXPECT_EQ(bad.error_ref().raw_os_error(),
            velk::Option<int>(velk::Some(EBADF)));
}

// A FileDesc over a number that is not open: every call fails with EBADF,
// and the number is given up before the FileDesc is dropped.
TEST(FileDesc, EveryCallReportsTheOsError) {
  // Opening a pipe and closing it again yields numbers that are valid in form but not open. This
  // holds only while nothing else opens a descriptor before the calls below.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  ::close(fds[1]);
  FileDesc fd = FileDesc::from_raw_fd(fds[0]);
  u8 b[4] = {};
  io::IoSliceMut rv[] = {io::IoSliceMut(Slice<u8>(b))};
  io::IoSlice wv[] = {io::IoSlice(Slice<const u8>(b))};
  EXPECT_EQ(fd.read(Slice<u8>(b)).error_ref().raw_os_error(),
            velk::Option<int>(velk::Some(EBADF)));
  EXPECT_EQ(fd.write(Slice<const u8>(b)).error_ref().raw_os_error(),
            velk::Option<int>(velk::Some(EBADF)));
  EXPECT_EQ(
      fd.read_vectored(Slice<io::IoSliceMut>(rv)).error_ref().raw_os_error(),
      velk::Option<int>(velk::Some(EBADF)));
  EXPECT_EQ(fd.write_vectored(Slice<const io::IoSlice>(wv))
                .error_ref()
                .raw_os_error(),
            velk::Option<int>(velk::Some(EBADF)));
  EXPECT_EQ(fd.read_at(Slice<u8>(b), 0).error_ref().raw_os_error(),
            velk::Option<int>(velk::Some(EBADF)));
  EXPECT_EQ(fd.write_at(Slice<const u8>(b), 0).error_ref().raw_os_error(),
            velk::Option<int>(velk::Some(EBADF)));
  EXPECT_EQ(fd.set_cloexec().error_ref().raw_os_error(),
            velk::Option<int>(velk::Some(EBADF)));
  EXPECT_EQ(fd.duplicate().error_ref().raw_os_error(),
            velk::Option<int>(velk::Some(EBADF)));
  (void)fd.into_raw_fd();
}

TEST(FileDesc, BadPointerFailsWithEfault) {
  auto p = io::pipe();
  ASSERT_TRUE(p.is_ok());
  // Address 8 lies in the first page, which is normally unmapped, so the kernel fails while
  // copying and returns an error instead of raising a signal. The length must not be 0, or there
  // would be nothing to copy. The read end stays open in p, which rules out EPIPE.
  const u8 *bad = reinterpret_cast<const u8 *>(uintptr_t{8});
  auto r = p.value_ref().writer.as_inner().write(Slice<const u8>(bad, 4));
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(r.error_ref().raw_os_error(),
            velk::Option<int>(velk::Some(EFAULT)));
}

TEST(FileDesc, PositionalCallsLeaveTheOffsetAlone) {
  char path[] = "/tmp/velk_fd_XXXXXX";
  // The call writes the chosen name over the X letters, so path must be a writable array. The name
  // is unlinked right away; the file itself lives until fd closes it, so nothing is left behind
  // even if a check fails.
  int raw = ::mkostemp(path, O_CLOEXEC);
  ASSERT_GE(raw, 0);
  ::unlink(path);
  FileDesc fd = FileDesc::from_raw_fd(raw);
  std::string text = "0123456789";
  // The text fills offsets 5 to 14 of an empty file, leaving a gap of five zero bytes in front.
  // Offset 7 below is therefore the digit 2.
  ASSERT_TRUE(fd.write_at(io_script::bytes_of(text), 5).is_ok());
  EXPECT_EQ(::lseek(raw, 0, SEEK_CUR), 0);
  u8 b[4];
  auto n = fd.read_at(Slice<u8>(b), 7);
  ASSERT_TRUE(n.is_ok());
  EXPECT_EQ(io_script::to_string(Slice<const u8>(b, n.value_ref())), "2345");
  u8 x[3], y[3];
  io::IoSliceMut parts[] = {io::IoSliceMut(Slice<u8>(x)),
                            io::IoSliceMut(Slice<u8>(y))};
  // Offset 9 is the digit 4. The first buffer takes 456 and the second 789, which ends exactly at
  // the end of the file.
  auto m = fd.read_vectored_at(Slice<io::IoSliceMut>(parts), 9);
  ASSERT_TRUE(m.is_ok());
  EXPECT_EQ(m.value_ref(), 6u);
  EXPECT_EQ(io_script::to_string(Slice<const u8>(x, 3)) +
                io_script::to_string(Slice<const u8>(y, 3)),
            "456789");
  // Seeking by 0 from the current position reports the offset without moving it.
  EXPECT_EQ(::lseek(raw, 0, SEEK_CUR), 0);
}

TEST(FileDesc, VectoredWritePassesAtMost1024Views) {
  auto p = io::pipe();
  ASSERT_TRUE(p.is_ok());
  // Each view covers one byte, so the byte count returned equals the number of views passed on.
  // Linux rejects a single call with more than 1024 views. The views point into this vector, so it
  // must not grow while they are in use.
  std::vector<u8> bytes(1500, 'v');
  std::vector<io::IoSlice> views;
  for (usize i = 0; i < bytes.size(); ++i)
    views.emplace_back(Slice<const u8>(&bytes[i], 1));
  auto n = p.value_ref().writer.write_vectored(
      Slice<const io::IoSlice>(views.data(), views.size()));
  ASSERT_TRUE(n.is_ok());
  // A short count, not an error: the caller still has 476 views to send. The 1024 bytes fit in the
  // pipe, so the write does not wait for a reader.
  EXPECT_EQ(n.value_ref(), 1024u);
}

TEST(Pipe, EndsAreCloseOnExecReadEndFirstAndCloneAboveTwo) {
  auto made = io::pipe();
  ASSERT_TRUE(made.is_ok());
  io::Pipe p = static_cast<decltype(made) &&>(made).take_value();
  EXPECT_TRUE(is_cloexec(p.reader.as_raw_fd()));
  EXPECT_TRUE(is_cloexec(p.writer.as_raw_fd()));
  // The access modes show that the two ends have not been swapped.
  EXPECT_EQ(::fcntl(p.reader.as_raw_fd(), F_GETFL) & O_ACCMODE, O_RDONLY);
  EXPECT_EQ(::fcntl(p.writer.as_raw_fd(), F_GETFL) & O_ACCMODE, O_WRONLY);
  auto clone = p.writer.try_clone();
  ASSERT_TRUE(clone.is_ok());
  EXPECT_GE(clone.value_ref().as_raw_fd(), 3);
  EXPECT_TRUE(is_cloexec(clone.value_ref().as_raw_fd()));
  ASSERT_TRUE(
      clone.value_ref().write_all(io_script::bytes_of("via clone|")).is_ok());
  ASSERT_TRUE(p.writer.write_all(io_script::bytes_of("direct")).is_ok());
  {
    // The reader sees the end of the data only once every write end is closed. Both the original
    // and its clone are moved into this block to be closed at its end; if either stayed open,
    // read_to_end below would wait forever.
    io::PipeWriter gone = static_cast<io::PipeWriter &&>(p.writer);
    auto c = static_cast<decltype(clone) &&>(clone).take_value();
    (void)c;
    (void)gone;
  }
  io::ByteVec v;
  auto n = p.reader.read_to_end(v);
  ASSERT_TRUE(n.is_ok());
  EXPECT_EQ(io_script::to_string(v.as_slice()), "via clone|direct");
}

// A descriptor type that stops meeting IsTerminal breaks the build here.
static_assert(velk::std::io::IsTerminal<OwnedFd>);
static_assert(velk::std::io::IsTerminal<velk::std::os::fd::BorrowedFd>);
static_assert(velk::std::io::IsTerminal<FileDesc>);
static_assert(velk::std::io::IsTerminal<io::PipeReader>);
static_assert(velk::std::io::IsTerminal<io::PipeWriter>);

// A new pseudo-terminal; `far` is -1 when none could be had. The master
// end stays open while the value lives: once it closes, the far end is hung
// up and no longer answers as a terminal.
struct PseudoTerminal {
  // Must be declared before far, because members are initialised in declaration order and far is
  // opened from it. O_NOCTTY keeps the new terminal from becoming the controlling terminal of the
  // test process.
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  int far = open_far_end(master);
  // Closes the master only. The far end belongs to whoever takes it from far, here the OwnedFd in
  // the test below.
  ~PseudoTerminal() {
    if (master >= 0)
      ::close(master);
  }
  // The far end can be opened only after grantpt and unlockpt have succeeded on the master, so the
  // order of the calls matters. Any failure gives -1, which the test reports through its check on
  // the number.
  static int open_far_end(int master) {
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
      return -1;
    const char *name = ::ptsname(master);
    return name != nullptr ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
  }
};

// Each descriptor type asks the kernel about its own number: a terminal is
// one whichever type holds it, and nothing else is (a character device
// that is not a terminal, a pipe, a file, a number that is not open).
TEST(IsTerminal, EveryDescriptorTypeAsksItsOwnFile) {
  velk_test::TempDir dir;
  PseudoTerminal pty;
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  struct Case {
    const char *what;
    int fd;
    bool terminal;
  };
  const Case cases[] = {
      {"pseudo-terminal", pty.far, true},
      {"/dev/null", ::open("/dev/null", O_RDWR | O_CLOEXEC), false},
      {"pipe read end", pipe_fds[0], false},
      {"pipe write end", pipe_fds[1], false},
      {"regular file",
       ::open(dir.join("plain").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600),
       false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GE(c.fd, 0) << std::strerror(errno);
    {
      // Each of these owners closes the number it holds, so each gets a duplicate of its own. The
      // duplicates go at the end of the block, while c.fd stays open for the owner below.
      FileDesc desc = FileDesc::from_raw_fd(::fcntl(c.fd, F_DUPFD_CLOEXEC, 3));
      EXPECT_EQ(desc.is_terminal(), c.terminal);
      io::PipeReader reader = io::PipeReader::from_raw_fd(::dup(c.fd));
      EXPECT_EQ(reader.is_terminal(), c.terminal);
      io::PipeWriter writer = io::PipeWriter::from_raw_fd(::dup(c.fd));
      EXPECT_EQ(writer.is_terminal(), c.terminal);
    }
    // Takes over the number from the table itself and closes it at the end of the round. The check
    // after the loop relies on this.
    OwnedFd owned = OwnedFd::from_raw_fd(c.fd);
    EXPECT_EQ(owned.is_terminal(), c.terminal);
    EXPECT_EQ(owned.as_fd().is_terminal(), c.terminal);
  }
  // The numbers are closed now.
  EXPECT_FALSE(
      velk::std::os::fd::BorrowedFd::borrow_raw(cases[0].fd).is_terminal());

  auto made = io::pipe();
  ASSERT_TRUE(made.is_ok());
  io::Pipe p = static_cast<decltype(made) &&>(made).take_value();
  EXPECT_FALSE(p.reader.is_terminal());
  EXPECT_FALSE(p.writer.is_terminal());
}

} // namespace

namespace {

TEST(DebugForms, Descriptors) {
  using velk::core::fmt::Debug;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The two ends go to different owners, so each number is closed once and the expected texts
  // carry different numbers.
  OwnedFd owned = OwnedFd::from_raw_fd(fds[0]);
  FileDesc desc = FileDesc::from_raw_fd(fds[1]);
  std::string r = std::to_string(fds[0]), w = std::to_string(fds[1]);
  velk::core::fmt::FormattingOptions alt;
  // The alternate form puts each field on its own line, indented by four spaces for each level and
  // followed by a comma. The nested OwnedFd in the last check is therefore indented by four and
  // its field by eight.
  alt.alternate(true);
  EXPECT_EQ(velk_test::render<Debug>(owned), "OwnedFd { fd: " + r + " }");
  EXPECT_EQ(velk_test::render<Debug>(owned.as_fd()),
            "BorrowedFd { fd: " + r + " }");
  EXPECT_EQ(velk_test::render<Debug>(owned, alt),
            "OwnedFd {\n    fd: " + r + ",\n}");
  EXPECT_EQ(velk_test::render<Debug>(desc),
            "FileDesc(OwnedFd { fd: " + w + " })");
  EXPECT_EQ(velk_test::render<Debug>(desc, alt),
            "FileDesc(\n    OwnedFd {\n        fd: " + w + ",\n    },\n)");
}

} // namespace
