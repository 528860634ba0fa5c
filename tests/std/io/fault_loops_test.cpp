// Fault injection through the platform seam: write_all, read_to_end and
// read_line over real pipes, run once for every n with the n-th call of
// their kind failing (EINTR, EAGAIN, EIO, ENOSPC, a short count, or an
// allocation failure) until a run completes with nothing injected. Each run
// checks that EINTR and short counts are absorbed, that any other error
// surfaces unchanged, and that what arrived is an exact prefix of what was
// sent: no byte lost, duplicated or reordered.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "std/src/io/pipe.h"
#include "std/src/io/protocols.h"
#include "std/src/sys/fault_injection/fault_injection.h"
#include "tests/support/fault_loop.h"
#include "tests/support/io_script.h"
#include "tests/support/pipe_drain.h"

namespace {

namespace io = velk::std::io;
namespace fi = velk::std::sys::fault_injection;
using io_script::bytes_of;
using io_script::to_string;
using velk::Slice;
using velk::u64;
using velk::u8;
using velk::usize;
using velk_test::for_every_n;
using velk_test::IO_FAULTS;
using velk_test::PipeDrain;
using velk_test::record_faults;

std::string pattern(usize n) {
  std::string s(n, '\0');
  for (usize i = 0; i < n; ++i)
    s[i] = static_cast<char>(' ' + (i * 31 + i / 97) % 90);
  return s;
}

// Whether the composite operations absorb the fault.
bool absorbed(fi::Fault f) {
  return f == fi::Fault::Eintr || f == fi::Fault::Short;
}

TEST(FaultLoop, WriteAll) {
  // Records of many sizes, one write_all each: a blocking pipe takes a whole
  // write at once, so the calls to fail are the records.
  std::vector<std::string> records;
  for (usize i = 0; i < 24; ++i)
    records.push_back(pattern(1 + (i * 4099) % 70000));
  u64 total = 0;
  for (fi::Fault fault : IO_FAULTS) {
    total += for_every_n(fi::Op::Write, fault, [&](fi::Plan plan) {
      io::Pipe p = velk_test::new_pipe();
      PipeDrain drain(static_cast<io::PipeReader &&>(p.reader));
      io::PipeWriter w = static_cast<io::PipeWriter &&>(p.writer);
      std::string sent; // the records write_all reported written
      velk::Option<int> error = velk::None;
      fi::arm(plan);
      for (const std::string &rec : records) {
        auto r = w.write_all(bytes_of(rec));
        if (r.is_err()) {
          error = r.error_ref().raw_os_error();
          break;
        }
        sent += rec;
      }
      bool fired = fi::disarm();
      { io::PipeWriter closing = static_cast<io::PipeWriter &&>(w); }
      std::string got = drain.finish();
      std::string all;
      for (const std::string &rec : records)
        all += rec;
      if (!fired || absorbed(fault)) {
        EXPECT_TRUE(error.is_none());
        EXPECT_TRUE(got == all);
      } else {
        EXPECT_EQ(error, velk::Option<int>(velk::Some(fi::errno_of(fault))));
        // Everything reported written arrived, once and in order; of the
        // failed record nothing more than a prefix.
        EXPECT_GE(got.size(), sent.size());
        EXPECT_TRUE(all.compare(0, got.size(), got) == 0);
        EXPECT_LT(got.size(), all.size());
      }
      return fired;
    });
  }
  record_faults("write_all", total);
}

// Feeds `data` into a new pipe from a thread of its own and closes it.
struct Feed {
  explicit Feed(const std::string &data) {
    ::signal(SIGPIPE, SIG_IGN);
    io::Pipe p = velk_test::new_pipe();
    reader.emplace(static_cast<io::PipeReader &&>(p.reader));
    thread = std::thread(
        [w = static_cast<io::PipeWriter &&>(p.writer), &data]() mutable {
          // The reader may stop early, after an injected error.
          auto r = w.write_all(bytes_of(data));
          EXPECT_TRUE(r.is_ok() ||
                      r.error_ref().kind() == io::ErrorKind::BrokenPipe);
        });
  }
  ~Feed() {
    reader.reset(); // a writer still blocked sees EPIPE, not a hang
    thread.join();
  }
  std::optional<io::PipeReader> reader;
  std::thread thread;
};

TEST(FaultLoop, ReadToEnd) {
  const std::string data = pattern(100000);
  u64 total = 0;
  auto check = [&](fi::Plan plan) {
    Feed feed(data);
    io::ByteVec v;
    v.extend_from_slice(bytes_of("kept:"));
    fi::arm(plan);
    auto r = feed.reader->read_to_end(v);
    bool fired = fi::disarm();
    std::string got = to_string(v.as_slice());
    EXPECT_EQ(got.compare(0, 5, "kept:"), 0);
    got.erase(0, 5);
    if (!fired || (plan.op == fi::Op::Read && absorbed(plan.fault))) {
      EXPECT_TRUE(r.is_ok());
      if (r.is_ok()) {
        EXPECT_EQ(r.value_ref(), data.size());
      }
      EXPECT_TRUE(got == data);
    } else {
      EXPECT_TRUE(r.is_err());
      if (r.is_err()) {
        if (plan.op == fi::Op::Alloc) {
          EXPECT_EQ(r.error_ref().kind(), io::ErrorKind::OutOfMemory);
        } else {
          EXPECT_EQ(r.error_ref().raw_os_error(),
                    velk::Option<int>(velk::Some(fi::errno_of(plan.fault))));
        }
      }
      EXPECT_LE(got.size(), data.size());
      EXPECT_TRUE(data.compare(0, got.size(), got) == 0);
    }
    return fired;
  };
  for (fi::Fault fault : IO_FAULTS)
    total += for_every_n(fi::Op::Read, fault, check);
  total += for_every_n(fi::Op::Alloc, fi::Fault::AllocFailure, check);
  record_faults("read_to_end", total);
}

// A buffered reader over a descriptor with a small buffer, so that a line
// takes several fills.
class SmallBufReader : public io::Read<SmallBufReader>,
                       public io::BufRead<SmallBufReader> {
public:
  explicit SmallBufReader(io::PipeReader &r) : inner(r) {}
  io::Result<usize> read(Slice<u8> out) {
    VELK_TRY_ASSIGN(Slice<const u8> avail, fill_buf());
    usize n = std::min(out.len(), avail.len());
    if (n != 0)
      std::memcpy(out.as_ptr(), avail.as_ptr(), n);
    consume(n);
    return velk::Ok(n);
  }
  io::Result<Slice<const u8>> fill_buf() {
    if (pos == filled) {
      VELK_TRY_ASSIGN(usize n, inner.read(Slice<u8>(buf)));
      pos = 0;
      filled = n;
    }
    return velk::Ok(Slice<const u8>(buf + pos, filled - pos));
  }
  void consume(usize n) { pos += n; }

private:
  io::PipeReader &inner;
  u8 buf[61];
  usize pos = 0, filled = 0;
};

TEST(FaultLoop, ReadLine) {
  std::string data;
  for (int i = 0; i < 40; ++i)
    data +=
        "line " + std::to_string(i) + " \xC3\xA9" + pattern(i * 7 % 150) + "\n";
  u64 total = 0;
  for (fi::Fault fault : IO_FAULTS) {
    total += for_every_n(fi::Op::Read, fault, [&](fi::Plan plan) {
      Feed feed(data);
      SmallBufReader r(*feed.reader);
      std::string got;
      bool failed = false;
      fi::arm(plan);
      for (;;) {
        io::String line;
        auto n = r.read_line(line);
        if (n.is_err()) {
          failed = true;
          EXPECT_FALSE(absorbed(fault));
          EXPECT_EQ(n.error_ref().raw_os_error(),
                    velk::Option<int>(velk::Some(fi::errno_of(fault))));
          // What an interrupted line had read stays in the string when it
          // is valid text; keep it, the prefix check below covers it.
          got += to_string(line.as_bytes());
          break;
        }
        if (n.value_ref() == 0)
          break;
        EXPECT_EQ(n.value_ref(), line.len());
        got += to_string(line.as_bytes());
      }
      bool fired = fi::disarm();
      if (!failed) {
        EXPECT_TRUE(got == data);
      } else {
        EXPECT_TRUE(data.compare(0, got.size(), got) == 0);
      }
      return fired;
    });
  }
  record_faults("read_line", total);
}

} // namespace
