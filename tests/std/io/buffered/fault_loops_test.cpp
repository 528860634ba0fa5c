// Fault injection through the platform seam into the buffered writer and
// the line writer over a real pipe: every run makes the n-th write (or
// vectored write) fail with EINTR, EAGAIN, EIO, ENOSPC or a short count,
// for n = 1, 2, ... until a run fires nothing. The writer is driven through
// `write`, whose count says exactly what it took; after an error the same
// bytes are offered again. Each run checks that an error other than a
// short count surfaces at most once and unchanged, and that the pipe ends
// up with exactly the data, once and in order.
#include <cerrno>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "std/src/io/buffered/bufwriter.h"
#include "std/src/io/buffered/linewriter.h"
#include "std/src/io/pipe.h"
#include "std/src/sys/fault_injection/fault_injection.h"
#include "tests/support/fault_loop.h"
#include "tests/support/io_script.h"
#include "tests/support/pipe_drain.h"

namespace {

namespace fi = velk::std::sys::fault_injection;
using velk_test::PipeDrain;
using namespace io_script;
using velk::u64;

// Lines of many lengths, some longer than the writers' buffers, and a last
// one without a newline.
std::string text_with_lines() {
  std::string s;
  for (usize i = 0; i < 120; ++i) {
    s.append((i * 37) % 150, static_cast<char>('a' + i % 26));
    if (i % 7 != 3)
      s += '\n';
  }
  s += "tail without a newline";
  return s;
}

// What one run saw.
struct Outcome {
  std::string delivered;
  std::vector<int> errors;
  bool fired = false;
};

// Offers `data` to `w` in pieces of `piece` bytes with `plan` armed, and
// again from where a write stopped when it fails; then flushes with the
// plan disarmed.
template <class W, class Write>
void drive(W &w, const std::string &data, usize piece, fi::Plan plan,
           Outcome &out, Write &&write_some) {
  fi::arm(plan);
  usize taken = 0;
  while (taken < data.size()) {
    const usize len = std::min(piece, data.size() - taken);
    io::Result<usize> r = write_some(
        w, Slice<const u8>(reinterpret_cast<const u8 *>(data.data()) + taken,
                           len));
    if (r.is_err()) {
      out.errors.push_back(r.error_ref().raw_os_error().unwrap_or(-1));
      if (out.errors.size() > 4)
        break; // a fault that keeps firing: reported below
      continue;
    }
    ASSERT_GT(r.value_ref(), 0u);
    taken += r.value_ref();
  }
  out.fired = fi::disarm();
  ASSERT_TRUE(w.flush().is_ok());
}

void check(const Outcome &out, fi::Fault fault, const std::string &data) {
  EXPECT_TRUE(out.delivered == data)
      << "delivered " << out.delivered.size() << " of " << data.size();
  if (!out.fired || fault == fi::Fault::Short) {
    EXPECT_TRUE(out.errors.empty());
    return;
  }
  // EINTR is retried inside a flush, but a single write that bypasses the
  // buffer reports it like any other error; the rest surface once.
  if (fault == fi::Fault::Eintr)
    EXPECT_LE(out.errors.size(), 1u);
  else
    EXPECT_EQ(out.errors.size(), 1u);
  for (int e : out.errors)
    EXPECT_EQ(e, fi::errno_of(fault));
}

template <class MakeWriter, class Write>
u64 loop_over(fi::Op op, const std::string &data, usize piece,
              MakeWriter &&make, Write &&write_some) {
  u64 total = 0;
  for (fi::Fault fault : velk_test::IO_FAULTS) {
    total += velk_test::for_every_n(op, fault, [&](fi::Plan plan) {
      io::Pipe p = velk_test::new_pipe();
      PipeDrain drain(static_cast<io::PipeReader &&>(p.reader));
      Outcome out;
      {
        auto w = make(static_cast<io::PipeWriter &&>(p.writer));
        drive(w, data, piece, plan, out, write_some);
      } // the writer and its descriptor go here: the drain sees the end
      out.delivered = drain.finish();
      check(out, plan.fault, data);
      return out.fired;
    });
  }
  return total;
}

io::Result<usize> plain_write(auto &w, Slice<const u8> bytes) {
  return w.write(bytes);
}

TEST(BufferedFaultLoop, BufWriter) {
  const std::string data = text_with_lines();
  const u64 faults = loop_over(
      fi::Op::Write, data, 41,
      [](io::PipeWriter pw) {
        return io::BufWriter<io::PipeWriter>(
            64, static_cast<io::PipeWriter &&>(pw));
      },
      [](auto &w, Slice<const u8> b) { return plain_write(w, b); });
  velk_test::record_faults("BufWriter", faults);
  EXPECT_GT(faults, 0u);
}

TEST(BufferedFaultLoop, LineWriter) {
  const std::string data = text_with_lines();
  const u64 faults = loop_over(
      fi::Op::Write, data, 97,
      [](io::PipeWriter pw) {
        return io::LineWriter<io::PipeWriter>(
            64, static_cast<io::PipeWriter &&>(pw));
      },
      [](auto &w, Slice<const u8> b) { return plain_write(w, b); });
  velk_test::record_faults("LineWriter", faults);
  EXPECT_GT(faults, 0u);
}

// The same line writer fed through vectored writes: each piece in three
// views, the count telling how far to go on.
TEST(BufferedFaultLoop, LineWriterVectored) {
  const std::string data = text_with_lines();
  const u64 faults = loop_over(
      fi::Op::WriteVectored, data, 97,
      [](io::PipeWriter pw) {
        return io::LineWriter<io::PipeWriter>(
            64, static_cast<io::PipeWriter &&>(pw));
      },
      [](auto &w, Slice<const u8> b) {
        const usize a = b.len() / 3, c = 2 * b.len() / 3;
        io::IoSlice views[3] = {io::IoSlice(b.to(a)),
                                io::IoSlice(b.from(a).to(c - a)),
                                io::IoSlice(b.from(c))};
        return w.write_vectored(Slice<const io::IoSlice>(views, 3));
      });
  velk_test::record_faults("LineWriter (vectored)", faults);
  EXPECT_GT(faults, 0u);
}

} // namespace
