// Scripted streams for the I/O and buffered-stream tests: a reader that
// returns given chunks or errors and records what it was offered, a
// buffered reader over given chunks, and a writer that accepts a given
// number of bytes per call, fails or panics on given calls, and logs every
// call.
//
//   io_script::Reader r("hello", {{.max = 2}, {.os_error = EINTR}});
//   velk::std::io::ByteVec v;
//   auto n = r.read_to_end(v);            // "he", EINTR retried, "llo"
//   r.offered;                            // the length of every read
//
//   io_script::CallLog log;               // outlives the writer
//   BufWriter<io_script::Writer> w{io_script::Writer(log, {{.max = 3}})};
//   log.writes;                           // the bytes of every inner call
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/src/panicking.h"
#include "std/src/io/protocols.h"
#include "tests/support/byte_text.h"

namespace io_script {

namespace io = velk::std::io;
using velk::Err;
using velk::Ok;
using velk::Slice;
using velk::u8;
using velk::Unit;
using velk::usize;

// One call of a scripted stream. With os_error set the call fails with it;
// with data_then_error also set, a reader first delivers its bytes (in
// read_buf) and then fails. `max` caps the bytes of this call (0 for a
// writer means a write that accepts nothing). `panic` makes a writer's
// call panic with "inner writer panicked".
struct Event {
  usize max = static_cast<usize>(-1);
  int os_error = 0;
  bool data_then_error = false;
  bool panic = false;
};

// The events of a stream, one per call; when they run out every call is
// the default event (no cap, no error).
class Script {
public:
  explicit Script(const std::vector<Event> &e) : events(e.begin(), e.end()) {}
  Event next() {
    if (events.empty())
      return Event{};
    Event e = events.front();
    events.pop_front();
    return e;
  }

private:
  std::deque<Event> events;
};

using velk_test::bytes_of;
inline std::string to_string(Slice<const u8> s) {
  return velk_test::text_of(s);
}

// Reads `data`, one event per call; when the events run out every call
// fills what it is offered. `own_read_buf` gives it a read_buf of its own
// that writes only the bytes it delivers, leaving the rest of the buffer
// uninitialised, as a reader straight from the kernel does.
class Reader : public io::Read<Reader> {
public:
  Reader(std::string d, std::vector<Event> e = {}, bool own = false)
      : data(std::move(d)), events(e), own_read_buf(own) {}

  io::Result<usize> read(Slice<u8> buf) {
    offered.push_back(buf.len());
    Event ev = events.next();
    if (ev.os_error != 0 && !ev.data_then_error)
      return Err(io::Error::from_raw_os_error(ev.os_error));
    usize n = take(buf.as_ptr(), buf.len(), ev.max);
    if (ev.os_error != 0 && n == 0)
      return Err(io::Error::from_raw_os_error(ev.os_error));
    return Ok(n);
  }

  io::Result<Unit> read_buf(io::BorrowedCursor cursor) {
    if (!own_read_buf)
      return io::default_read_buf(*this, cursor);
    offered.push_back(cursor.capacity());
    Event ev = events.next();
    if (ev.os_error != 0 && !ev.data_then_error)
      return Err(io::Error::from_raw_os_error(ev.os_error));
    usize n = take(cursor.as_ptr(), cursor.capacity(), ev.max);
    cursor.advance(n);
    if (ev.os_error != 0)
      return Err(io::Error::from_raw_os_error(ev.os_error));
    return Ok();
  }

  std::vector<usize> offered;
  usize pos = 0;

private:
  usize take(u8 *to, usize room, usize max) {
    usize n = std::min({room, max, data.size() - pos});
    if (n != 0)
      std::memcpy(to, data.data() + pos, n);
    pos += n;
    return n;
  }

  std::string data;
  Script events;
  bool own_read_buf;
};

// A buffered reader whose fill_buf hands out the given chunks one by one;
// a chunk of the form {error, errno} fails fill_buf once.
class ChunkReader : public io::Read<ChunkReader>,
                    public io::BufRead<ChunkReader> {
public:
  struct Chunk {
    std::string bytes;
    int os_error = 0;
  };
  explicit ChunkReader(std::vector<Chunk> c) : chunks(c.begin(), c.end()) {}

  io::Result<usize> read(Slice<u8> buf) {
    VELK_TRY_ASSIGN(Slice<const u8> avail, fill_buf());
    usize n = std::min(buf.len(), avail.len());
    if (n != 0)
      std::memcpy(buf.as_ptr(), avail.as_ptr(), n);
    consume(n);
    return Ok(n);
  }
  io::Result<Slice<const u8>> fill_buf() {
    ++fills;
    while (!chunks.empty() && chunks.front().os_error == 0 &&
           chunks.front().bytes.size() == used)
      chunks.pop_front(), used = 0;
    if (chunks.empty())
      return Ok(Slice<const u8>());
    if (chunks.front().os_error != 0) {
      int e = chunks.front().os_error;
      chunks.pop_front();
      return Err(io::Error::from_raw_os_error(e));
    }
    return Ok(bytes_of(chunks.front().bytes).from(used));
  }
  void consume(usize n) { used += n; }

  usize fills = 0;

private:
  std::deque<Chunk> chunks;
  usize used = 0;
};

// What a scripted writer was asked to do: the bytes each call took (one
// entry per call, a failed call leaving an empty one), the view lengths of
// each vectored call it served as one, and its flushes.
struct CallLog {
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

// Collects what it is given, taking at most `per_call` bytes a call (0:
// every write accepts nothing) unless an event says otherwise. With
// `vectored` it gathers across the views in one call; otherwise a vectored
// write is the protocol's default, one write of the first non-empty view.
// It logs into a CallLog of its own, or into one that outlives it, for a
// writer that a buffered writer owns and may drop.
class Writer : public io::Write<Writer> {
public:
  explicit Writer(usize per = static_cast<usize>(-1), std::vector<Event> e = {},
                  bool vec = false)
      : per_call(per), events(e), vectored(vec) {}
  explicit Writer(CallLog &log, std::vector<Event> e = {}, bool vec = false)
      : per_call(static_cast<usize>(-1)), events(e), vectored(vec),
        external(&log) {}

  io::Result<usize> write(Slice<const u8> buf) {
    Event ev = next();
    if (ev.os_error != 0) {
      record().writes.emplace_back();
      return Err(io::Error::from_raw_os_error(ev.os_error));
    }
    usize n = std::min({buf.len(), per_call, ev.max});
    record().writes.push_back(to_string(buf.to(n)));
    return Ok(n);
  }
  io::Result<usize> write_vectored(Slice<const io::IoSlice> bufs) {
    if (!vectored)
      return io::default_write_vectored(*this, bufs);
    std::vector<usize> lens;
    for (const io::IoSlice &b : bufs)
      lens.push_back(b.len());
    record().vectored.push_back(lens);
    Event ev = next();
    if (ev.os_error != 0) {
      record().writes.emplace_back();
      return Err(io::Error::from_raw_os_error(ev.os_error));
    }
    usize budget = std::min(per_call, ev.max);
    std::string took;
    for (const io::IoSlice &b : bufs) {
      if (took.size() == budget)
        break;
      usize n = std::min(b.len(), budget - took.size());
      took += to_string(b.as_slice().to(n));
    }
    record().writes.push_back(took);
    return Ok(took.size());
  }
  bool is_write_vectored() const { return vectored; }
  io::Result<Unit> flush() {
    ++record().flushes;
    return Ok();
  }

  const CallLog &log() const { return external != nullptr ? *external : own; }
  // Everything written, and the number of calls, failed ones included.
  std::string out() const { return log().all(); }
  usize calls() const { return log().writes.size(); }

private:
  CallLog &record() { return external != nullptr ? *external : own; }
  Event next() {
    Event e = events.next();
    if (e.panic)
      velk::core::panicking::panic("inner writer panicked");
    return e;
  }

  usize per_call;
  Script events;
  bool vectored;
  CallLog own;
  CallLog *external = nullptr;
};

} // namespace io_script
