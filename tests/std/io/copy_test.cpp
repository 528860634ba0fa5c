// io::copy between files, pipes and sockets, with the kernel mechanisms
// allowed or refused through the platform seam, content compared byte for
// byte; the copy between other streams; and the copy under injected faults.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "std/src/io/copy.h"
#include "std/src/io/impls.h"
#include "std/src/io/pipe.h"
#include "std/src/io/util.h"
#include "tests/std/io/copy_fixture.h"
#include "tests/support/io_script.h"

namespace {

namespace io = velk::std::io;
using copy_fixture::Drain;
using copy_fixture::FileDesc;
using copy_fixture::Fill;
using copy_fixture::KernelCopyTest;
using copy_fixture::pattern;
using fi = copy_fixture::fi::Mechanism;
namespace fault = copy_fixture::fi;
namespace kc = copy_fixture::kc;
using velk::u64;
using velk::u8;

// Gives the suite its name. The fixture clears refusals, call counts and remembered probe results
// around each test; tests that loop over cases call reset() themselves between them.
class Copy : public KernelCopyTest {};

TEST_F(Copy, FileToFileTakesTheKernelPath) {
  std::string data = pattern(3 << 20);
  FileDesc src = source_file(data);
  FileDesc dst = dest_file();
  auto n = io::copy(src, dst);
  ASSERT_TRUE(n.is_ok());
  EXPECT_EQ(n.value_ref(), data.size());
  EXPECT_TRUE(contents(dst) == data);
  // The unqualified calls is found through the namespace of its argument. In this file fi names
  // the Mechanism enum, while the fault injection namespace is called fault.
  EXPECT_GE(calls(fi::CopyFileRange), 1u);
  // The outcome depends on the kernel and file system the test runs on, so this asks only that the
  // copy settled the question, not which answer it found.
  EXPECT_NE(kc::HAS_COPY_FILE_RANGE.load(velk::atomic::SeqCst), kc::NOT_PROBED);
  if (kc::HAS_COPY_FILE_RANGE.load(velk::atomic::SeqCst) == kc::AVAILABLE &&
      calls(fi::Sendfile) == 0)
    SUCCEED() << "copied by copy_file_range alone";
}

// Which mechanisms are refused, with which error, and what the process
// remembers afterwards.
struct RefusalCase {
  const char *name;
  // An error of 0 leaves the mechanism allowed.
  int cfr_error, sendfile_error;
  velk::u8 want_cfr_state;
  bool want_sendfile_flag;
};

TEST_F(Copy, FileToFileFallsBackWhenAMechanismIsRefused) {
  // ENOSYS and EPERM say that the process cannot use copy_file_range, which is remembered as
  // UNAVAILABLE. EXDEV and EINVAL concern this pair of files, so the state stays AVAILABLE for
  // later copies. Sendfile follows the same split: ENOSYS clears its flag, EINVAL does not. In the
  // last two cases both mechanisms fail and the data still has to arrive.
  const RefusalCase cases[] = {
      {"no copy_file_range", ENOSYS, 0, kc::UNAVAILABLE, true},
      {"filtered copy_file_range", EPERM, 0, kc::UNAVAILABLE, true},
      {"cross-device", EXDEV, 0, kc::AVAILABLE, true},
      {"unsuitable descriptors", EINVAL, 0, kc::AVAILABLE, true},
      {"neither kernel mechanism", ENOSYS, ENOSYS, kc::UNAVAILABLE, false},
      {"sendfile refuses these files", ENOSYS, EINVAL, kc::UNAVAILABLE, true},
  };
  for (const RefusalCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before the refusals, because it lifts them. Without it, an UNAVAILABLE
    // remembered from an earlier case would keep copy_file_range from being tried.
    reset();
    fault::refuse(fi::CopyFileRange, c.cfr_error);
    fault::refuse(fi::Sendfile, c.sendfile_error);
    std::string data = pattern(200000, 7);
    FileDesc src = source_file(data);
    FileDesc dst = dest_file();
    auto n = io::copy(src, dst);
    ASSERT_TRUE(n.is_ok());
    EXPECT_EQ(n.value_ref(), data.size());
    // Reads with pread from offset 0, so it does not matter that the copy left the descriptor at
    // the end of the file.
    EXPECT_TRUE(contents(dst) == data);
    EXPECT_EQ(kc::HAS_COPY_FILE_RANGE.load(velk::atomic::SeqCst),
              c.want_cfr_state);
    EXPECT_EQ(kc::HAS_SENDFILE.load(velk::atomic::SeqCst),
              c.want_sendfile_flag);
    // A refused call is counted too, so this also holds where sendfile fails.
    EXPECT_GE(calls(fi::Sendfile), 1u);
  }
}

TEST_F(Copy, WithoutCopyFileRangeLaterCopiesGoStraightToSendfile) {
  fault::refuse(fi::CopyFileRange, ENOSYS);
  std::string data = pattern(50000, 3);
  {
    FileDesc src = source_file(data), dst = dest_file();
    ASSERT_TRUE(io::copy(src, dst).is_ok());
    EXPECT_TRUE(contents(dst) == data);
  }
  EXPECT_EQ(kc::HAS_COPY_FILE_RANGE.load(velk::atomic::SeqCst),
            kc::UNAVAILABLE);
  EXPECT_EQ(calls(fi::CopyFileRange), 2u); // the call and its probe
  // No reset between the two copies: the second one has to run on what the first one remembered.
  u64 sendfiles = calls(fi::Sendfile);
  {
    FileDesc src = source_file(data), dst = dest_file();
    ASSERT_TRUE(io::copy(src, dst).is_ok());
    EXPECT_TRUE(contents(dst) == data);
  }
  // Still 2, so the second copy neither tried copy_file_range nor probed it again.
  EXPECT_EQ(calls(fi::CopyFileRange), 2u);
  EXPECT_GT(calls(fi::Sendfile), sendfiles);
}

TEST_F(Copy, FileToPipeBySendfileThenSpliceThenTheLoop) {
  struct Case {
    const char *name;
    int sendfile_error, splice_error;
    // Only a true value is checked below. The read and write case therefore rests on the content
    // and on copy_file_range not being called.
    bool want_sendfile, want_splice;
  };
  const Case cases[] = {
      {"sendfile", 0, 0, true, false},
      {"splice", EPERM, 0, false, true},
      {"read and write", ENOSYS, ENOSYS, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    fault::refuse(fi::Sendfile, c.sendfile_error);
    fault::refuse(fi::Splice, c.splice_error);
    std::string data = pattern(300000, 5);
    FileDesc src = source_file(data);
    auto made = io::pipe();
    ASSERT_TRUE(made.is_ok());
    io::Pipe p = static_cast<decltype(made) &&>(made).take_value();
    // The drain closes the descriptor it is given, so it gets a duplicate that no other object
    // owns. It has to be reading before the copy starts: 300000 bytes do not fit in a default
    // Linux pipe, and the copy would block.
    Drain drain(p.reader.as_inner().duplicate().unwrap().into_raw_fd());
    { io::PipeReader drop = static_cast<io::PipeReader &&>(p.reader); }
    // Declared outside the next scope so that the result survives the closing of the writer.
    velk::std::io::Result<u64> n = velk::Ok(u64{0});
    {
      // Moved into this scope so that the write end closes as soon as the copy returns. The drain
      // reads until the end of the pipe, and finish() would wait forever if a write end stayed
      // open.
      io::PipeWriter w = static_cast<io::PipeWriter &&>(p.writer);
      n = io::copy(src, w);
    }
    // Joined before the result is asserted: a failed ASSERT returns from the test, and destroying
    // a std::thread that is still joinable terminates the process.
    std::string got = drain.finish();
    ASSERT_TRUE(n.is_ok());
    EXPECT_EQ(n.value_ref(), data.size());
    EXPECT_TRUE(got == data);
    EXPECT_EQ(calls(fi::CopyFileRange), 0u); // a pipe is no regular file
    if (c.want_sendfile) {
      EXPECT_EQ(calls(fi::Splice), 0u);
    }
    if (c.want_splice) {
      EXPECT_GE(calls(fi::Splice), 2u);
    }
  }
}

TEST_F(Copy, PipeToSocketBySpliceOrTheLoop) {
  for (int splice_error : {0, ENOSYS}) {
    SCOPED_TRACE(splice_error == 0 ? "splice" : "read and write");
    reset();
    fault::refuse(fi::Splice, splice_error);
    std::string data = pattern(250000, 9);
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    FileDesc sock = FileDesc::from_raw_fd(sv[0]);
    // The drain owns this end and closes it; the other end belongs to sock.
    Drain drain(sv[1]);
    auto made = io::pipe();
    ASSERT_TRUE(made.is_ok());
    io::Pipe p = static_cast<decltype(made) &&>(made).take_value();
    velk::std::io::Result<u64> n = velk::Ok(u64{0});
    {
      // The filler writes through a duplicate and closes it when done. The original writer is
      // dropped right after, which leaves the filler with the last write end, so its close is what
      // ends the copy.
      Fill fill(p.writer.as_inner().duplicate().unwrap().into_raw_fd(), data);
      { io::PipeWriter drop = static_cast<io::PipeWriter &&>(p.writer); }
      // Must run while the filler is alive: the filler blocks once the pipe is full, and its
      // destructor waits for it to finish.
      n = io::copy(p.reader, sock);
    }
    { FileDesc closing = static_cast<FileDesc &&>(sock); }
    // The socket end was closed just before this; otherwise the drain would not see the end and
    // the join would hang.
    std::string got = drain.finish();
    ASSERT_TRUE(n.is_ok());
    EXPECT_EQ(n.value_ref(), data.size());
    EXPECT_TRUE(got == data);
    // Holds in both rounds, because the refused attempt counts. ENOSYS then clears the flag
    // checked next.
    EXPECT_GE(calls(fi::Splice), 1u);
    EXPECT_EQ(kc::HAS_SPLICE.load(velk::atomic::SeqCst), splice_error == 0);
  }
}

TEST_F(Copy, EmptyLookingVirtualFileIsCopiedByReading) {
  if (VELK_TEST_UNDER_EMULATOR)
    GTEST_SKIP() << "qemu-user serves /proc/self/cmdline from a regular file "
                    "that reports its real size";
  // Linux reports a size of 0 for this file although reading it returns data, so a copy that
  // relied on the size would copy nothing.
  int raw = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (raw < 0)
    GTEST_SKIP() << "no /proc";
  FileDesc src = FileDesc::from_raw_fd(raw);
  FileDesc dst = dest_file();
  auto n = io::copy(src, dst);
  ASSERT_TRUE(n.is_ok());
  std::string got = contents(dst);
  EXPECT_GT(got.size(), 0u);
  EXPECT_EQ(got.size(), n.value_ref());
  FileDesc again =
      FileDesc::from_raw_fd(::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC));
  EXPECT_EQ(contents(again), got);
  // The data arrived without either kernel mechanism being called.
  EXPECT_EQ(calls(fi::CopyFileRange), 0u);
  EXPECT_EQ(calls(fi::Sendfile), 0u);
}

TEST_F(Copy, BetweenOtherStreamsThroughABuffer) {
  std::string data = pattern(100000, 11);
  {
    io::SliceReader r(io_script::bytes_of(data));
    io::ByteVec v;
    io::VecWriter w(v);
    auto n = io::copy(r, w);
    ASSERT_TRUE(n.is_ok());
    EXPECT_EQ(n.value_ref(), data.size());
    EXPECT_TRUE(io_script::to_string(v.as_slice()) == data);
  }
  {
    // Short reads and an EINTR on both sides: the copy has to retry the interrupted calls and
    // still deliver the content unchanged.
    io_script::Reader r(data,
                        {{.max = 10}, {.os_error = EINTR}, {.max = 5000}});
    io_script::Writer w(3000, {{.os_error = EINTR}});
    auto n = io::copy(r, w);
    ASSERT_TRUE(n.is_ok());
    EXPECT_TRUE(w.out() == data);
    // Looks at the buffer sizes offered to the reader, which bounds the copy's buffer at 8192
    // bytes.
    for (velk::usize o : r.offered)
      EXPECT_LE(o, 8192u);
  }
  {
    // The 100 bytes read before the failure do not turn it into a success; the caller gets EIO and
    // no count.
    io_script::Reader r(data, {{.max = 100}, {.os_error = EIO}});
    io::Sink s = io::sink();
    auto n = io::copy(r, s);
    ASSERT_TRUE(n.is_err());
    EXPECT_EQ(n.error_ref().raw_os_error(), velk::Option<int>(velk::Some(EIO)));
  }
  {
    io::Empty e = io::empty();
    io::ByteVec v;
    io::VecWriter w(v);
    EXPECT_EQ(io::copy(e, w).value_ref(), 0u);
  }
}

// The building blocks' edges.
TEST_F(Copy, BuildingBlocksEndFallBackAndFail) {
  FileDesc src = source_file("");
  FileDesc dst = dest_file();
  // Borrowed numbers: src and dst keep ownership and must stay alive through the calls below.
  int in = src.as_raw_fd(), out = dst.as_raw_fd();
  using Kind = kc::CopyResult::Kind;
  // A length of 0 is already complete, so the result is Ended and not a request to try another
  // way.
  EXPECT_EQ(kc::copy_regular_files(in, out, 0).kind, Kind::Ended);
  // An empty source: the first call copies nothing.
  kc::CopyResult first = kc::copy_regular_files(in, out, 100);
  if (kc::HAS_COPY_FILE_RANGE.load(velk::atomic::SeqCst) == kc::AVAILABLE) {
    // Zero bytes from the very first call may mean an empty file or one that hides its size, so
    // the decision is left to plain reading.
    EXPECT_EQ(first.kind, Kind::Fallback);
    EXPECT_EQ(first.written, 0u);
  }
  // Set by hand, without refusing anything, to show that the remembered state alone leads to
  // Fallback.
  kc::HAS_COPY_FILE_RANGE.store(kc::UNAVAILABLE, velk::atomic::SeqCst);
  EXPECT_EQ(kc::copy_regular_files(in, out, 100).kind, Kind::Fallback);
  EXPECT_EQ(kc::sendfile_splice(kc::SpliceMode::Sendfile, in, out, 0).kind,
            Kind::Ended);
  kc::HAS_SPLICE.store(false, velk::atomic::SeqCst);
  EXPECT_EQ(kc::sendfile_splice(kc::SpliceMode::Splice, in, out, 10).kind,
            Kind::Fallback);
  // Undoes the states stored by hand. With UNAVAILABLE still set, the copy_file_range call at the
  // end would give Fallback and never reach its EINTR.
  reset();
  fault::refuse(fi::Sendfile, EOVERFLOW);
  EXPECT_EQ(kc::sendfile_splice(kc::SpliceMode::Sendfile, in, out, 10).kind,
            Kind::Fallback);
  // Unlike EOVERFLOW, EIO is a failure of the transfer itself, so it is reported instead of
  // leading to another mechanism.
  fault::refuse(fi::Sendfile, EIO);
  kc::CopyResult err =
      kc::sendfile_splice(kc::SpliceMode::Sendfile, in, out, 10);
  EXPECT_EQ(err.kind, Kind::Error);
  EXPECT_EQ(err.err.unwrap_ref().raw_os_error(),
            velk::Option<int>(velk::Some(EIO)));
  // Retrying is left to the caller; the fault loop at the end expects io::copy to absorb an EINTR.
  fault::refuse(fi::CopyFileRange, EINTR);
  kc::CopyResult intr = kc::copy_regular_files(in, out, 10);
  EXPECT_EQ(intr.kind, Kind::Error); // not retried here
}

TEST_F(Copy, FdToMetaPrefersStatxAndFallsBack) {
  FileDesc f = source_file("twelve bytes");
  kc::FdMeta m = kc::fd_to_meta(f.as_raw_fd());
  ASSERT_EQ(m.kind, kc::FdMeta::Kind::Metadata);
  EXPECT_TRUE(m.attr.is_file());
  EXPECT_EQ(m.attr.len(), 12u);
  // Accepts a system without statx, provided that its absence was remembered.
  EXPECT_TRUE(m.attr.statx_extra_fields.is_some() ||
              velk::std::sys::fs::posix::statx_saved_state() ==
                  velk::std::sys::fs::posix::StatxState::Unavailable);
  // Forgets that statx worked and zeroes the counts, so the 2 calls expected below belong to the
  // refused query alone.
  reset();
  fault::refuse(fi::Statx, ENOSYS);
  kc::FdMeta old = kc::fd_to_meta(f.as_raw_fd());
  ASSERT_EQ(old.kind, kc::FdMeta::Kind::Metadata);
  EXPECT_EQ(old.attr.len(), 12u);
  EXPECT_TRUE(old.attr.statx_extra_fields.is_none());
  EXPECT_EQ(velk::std::sys::fs::posix::statx_saved_state(),
            velk::std::sys::fs::posix::StatxState::Unavailable);
  u64 statx_calls = calls(fi::Statx);
  EXPECT_EQ(statx_calls, 2u); // the query and its probe
  (void)kc::fd_to_meta(f.as_raw_fd());
  EXPECT_EQ(calls(fi::Statx), statx_calls); // never asked again
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  ::close(fds[1]);
  // The number of a closed descriptor stands for one without metadata. Nothing may open a
  // descriptor between the close and this call, or the number could be valid again.
  EXPECT_EQ(kc::fd_to_meta(fds[0]).kind, kc::FdMeta::Kind::NoneObtained);
}

// io::copy file to file with the n-th call of a kind failing: copy calls
// with the kernel path allowed, reads and writes with it refused.
TEST_F(Copy, SurvivesInjectedFaults) {
  std::string data = pattern(70000, 13);
  u64 total = 0;
  struct Loop {
    fault::Op op;
    // False refuses the three kernel mechanisms, so that the copy goes through reads and writes.
    bool kernel;
  };
  for (Loop l : {Loop{fault::Op::Copy, true}, Loop{fault::Op::Read, false},
                 Loop{fault::Op::Write, false}}) {
    for (fault::Fault f :
         {fault::Fault::Eintr, fault::Fault::Eagain, fault::Fault::Eio,
          fault::Fault::Enospc, fault::Fault::Short}) {
      // Has no upper limit of its own: it stops at the first run in which the copy makes fewer
      // than nth calls and the fault does not fire.
      for (u64 nth = 1;; ++nth) {
        SCOPED_TRACE(testing::Message() << "op " << int(l.op) << " fault "
                                        << int(f) << " call " << nth);
        // Each run needs fresh probe states, or the calls of one run would depend on what the
        // previous one learned and nth would not point at the same call.
        reset();
        if (!l.kernel)
          for (fi m : {fi::CopyFileRange, fi::Sendfile, fi::Splice})
            fault::refuse(m, ENOSYS);
        FileDesc src = source_file(data), dst = dest_file();
        // Armed only once both files exist, so the plan covers the copy and not the setup.
        fault::arm({l.op, nth, f});
        auto n = io::copy(src, dst);
        bool fired = fault::disarm();
        std::string got = contents(dst);
        // An interrupted call is repeated and a short one continued, so these two faults must not
        // show in the result.
        bool absorbed = f == fault::Fault::Eintr || f == fault::Fault::Short;
        if (!fired || absorbed) {
          ASSERT_TRUE(n.is_ok());
          EXPECT_EQ(n.value_ref(), data.size());
          EXPECT_TRUE(got == data);
        } else {
          // A fault on the call that would have found the end comes after
          // everything was copied.
          ASSERT_TRUE(n.is_err());
          int want = f == fault::Fault::Eagain ? EAGAIN
                     : f == fault::Fault::Eio  ? EIO
                                               : ENOSPC;
          EXPECT_EQ(n.error_ref().raw_os_error(),
                    velk::Option<int>(velk::Some(want)));
          EXPECT_LE(got.size(), data.size());
          // What did arrive has to be an exact prefix of the source, with nothing skipped,
          // repeated or reordered.
          EXPECT_TRUE(data.compare(0, got.size(), got) == 0);
        }
        if (!fired)
          break;
        ++total;
        // Stops a run in which the fault would keep firing for ever higher nth.
        ASSERT_LT(nth, 10000u);
      }
    }
  }
  std::printf("[ faults   ] io::copy survived %llu injected faults\n",
              static_cast<unsigned long long>(total));
  RecordProperty("io_copy_faults", static_cast<int>(total));
}

} // namespace
