// Formatting sinks over the raw standard-error writer for the panic
// reports: `RawStderr`, unbuffered, and `ReportBuffer`, which collects a
// report of up to 512 bytes on the stack so that it reaches standard error
// in one write and cannot interleave with another thread's.
//
//   ReportBuffer out;
//   (void)velk::write<"panicked at {}:\n">(out, location);
//   if (!out.overflowed()) out.write_to_stderr();
//
// Write errors are dropped: there is nowhere left to report them.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/str/str.h"

namespace velk::std::panicking {

// Every write goes to descriptor 2 at once.
struct RawStderr {
  core::fmt::Result write_str(Str s);
};

class ReportBuffer {
public:
  static constexpr usize CAPACITY = 512;

  // Appends `s`, or marks the buffer overflowed (keeping what fit) and
  // fails when it does not fit.
  core::fmt::Result write_str(Str s);

  [[nodiscard]] bool overflowed() const { return overflow; }
  [[nodiscard]] Str text() const { return Str(bytes, used); }
  // The collected text as one write.
  void write_to_stderr() const;

private:
  char bytes[CAPACITY];
  usize used = 0;
  bool overflow = false;
};

// A sink that collects into a ReportBuffer and, whenever it is full, writes
// it out and starts again: an abort message in as few writes as its length
// allows, one for any message that fits.
class FlushingReport {
public:
  core::fmt::Result write_str(Str s);
  // Writes what is still collected.
  void flush();

private:
  char bytes[ReportBuffer::CAPACITY];
  usize used = 0;
};

} // namespace velk::std::panicking
