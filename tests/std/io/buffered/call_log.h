// A writer for the buffered-writer tests that records every call it gets:
// the bytes of each write, the view lengths of each vectored write, and
// the flushes, and follows a script of per-call limits, errors and panics.
#pragma once

#include <algorithm>
#include <cerrno>
#include <deque>
#include <string>
#include <vector>

#include "core/src/panicking.h"
#include "std/src/io/protocols.h"

namespace buffered_test {

namespace io = velk::std::io;
using velk::Err;
using velk::Ok;
using velk::Slice;
using velk::u8;
using velk::Unit;
using velk::usize;

inline std::string text(Slice<const u8> s) {
  return std::string(reinterpret_cast<const char *>(s.as_ptr()), s.len());
}
inline Slice<const u8> bytes(const std::string &s) {
  return Slice<const u8>(reinterpret_cast<const u8 *>(s.data()), s.size());
}

// What one call does. By default it takes everything.
struct Step {
  usize max = static_cast<usize>(-1);
  int os_error = 0;
  bool panic = false;
};

struct CallLog {
  // The bytes each call took (one entry per call, failed calls included as
  // empty entries), and for vectored calls the view lengths offered.
  std::vector<std::string> writes;
  std::vector<std::vector<usize>> vectored;
  usize flushes = 0;
  std::string all() const {
    std::string s;
    for (const std::string &w : writes)
      s += w;
    return s;
  }
};

class LogWriter : public io::Write<LogWriter> {
public:
  LogWriter(CallLog *log_, std::vector<Step> script = {},
            bool vectored_ = false)
      : log(log_), steps(script.begin(), script.end()), vectored(vectored_) {}

  io::Result<usize> write(Slice<const u8> buf) {
    Step s = next();
    if (s.os_error != 0) {
      log->writes.emplace_back();
      return Err(io::Error::from_raw_os_error(s.os_error));
    }
    usize n = std::min(buf.len(), s.max);
    log->writes.push_back(text(buf.to(n)));
    return Ok(n);
  }
  io::Result<usize> write_vectored(Slice<const io::IoSlice> bufs) {
    if (!vectored)
      return io::default_write_vectored(*this, bufs);
    std::vector<usize> lens;
    for (const io::IoSlice &b : bufs)
      lens.push_back(b.len());
    log->vectored.push_back(lens);
    Step s = next();
    if (s.os_error != 0) {
      log->writes.emplace_back();
      return Err(io::Error::from_raw_os_error(s.os_error));
    }
    std::string took;
    for (const io::IoSlice &b : bufs) {
      usize n = std::min(b.len(), s.max - took.size());
      took += text(b.as_slice().to(n));
      if (took.size() == s.max)
        break;
    }
    log->writes.push_back(took);
    return Ok(took.size());
  }
  bool is_write_vectored() const { return vectored; }
  io::Result<Unit> flush() {
    ++log->flushes;
    return Ok();
  }

private:
  Step next() {
    if (steps.empty())
      return Step{};
    Step s = steps.front();
    steps.pop_front();
    if (s.panic)
      velk::core::panicking::panic("inner writer panicked");
    return s;
  }

  CallLog *log;
  std::deque<Step> steps;
  bool vectored;
};

} // namespace buffered_test
