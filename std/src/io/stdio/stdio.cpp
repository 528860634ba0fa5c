// The process's standard stream instances, their handles and the exit
// flush.
#include "std/src/io/stdio/stdio.h"

#include "core/src/cxx/construct_at.h"
#include "core/src/cxx/new.h"
#include "core/src/fmt/builders.h"
#include "core/src/str/str.h"
#include "std/src/rt/cleanup.h"
#include "std/src/sync/once.h"
#include "std/src/sys/pal/posix/exit.h"
#include "std/src/thread/main_thread.h"

namespace velk::std::io::stdio {

namespace {
// A process-wide value built on first use and never destroyed: the storage
// is raw bytes, so nothing is registered to run at exit, and the value
// outlives every thread that may still print.
template <class T> class Lazy {
public:
  constexpr Lazy() = default;

  // Builds the value with `make(storage)` unless it exists; returns whether
  // this call built it.
  template <class F> bool init(F &&make) {
    bool built = false;
    once.call_once([&] {
      make(static_cast<void *>(bytes));
      built = true;
    });
    return built;
  }
  [[nodiscard]] T &get() {
    return *cxx::launder(static_cast<T *>(static_cast<void *>(bytes)));
  }

private:
  sync::Once once;
  alignas(T) u8 bytes[sizeof(T)] = {};
};
} // namespace

// The capacity standard output is created with, and 0 after the exit flush
// (or when it is first used by the exit flush itself).
static constexpr usize STDOUT_BUF_SIZE = buffered::LINE_WRITER_CAPACITY;

static constinit Lazy<StdinInstance> STDIN;
static constinit Lazy<StdoutInstance> STDOUT;
static constinit StderrInstance INSTANCE;

static void make_stdout(void *at, usize capacity) {
  cxx::construct_at(static_cast<StdoutInstance *>(at), capacity, StdoutRaw());
}

Stdin stdin() {
  (void)STDIN.init([](void *at) {
    cxx::construct_at(
        static_cast<StdinInstance *>(at),
        StdinStream(sys::stdio::posix::STDIN_BUF_SIZE, StdinRaw()));
  });
  return Stdin(&STDIN.get());
}

// The runtime's shutdown work (the exit flush among it), from the C
// library's exit handlers.
static void shutdown_at_exit(void * /*context*/) { rt::cleanup(); }

Stdout stdout() {
  (void)STDOUT.init([](void *at) {
    make_stdout(at, STDOUT_BUF_SIZE);
    // A program started through the runtime has its shutdown work run as
    // `main` returns or std::process::exit leaves. One whose entry point
    // is its own (a C++ `main`) would leave without it, losing what the
    // line buffer holds; it gets the same work from the exit handlers. The
    // work runs once, so a later call (from std::process::exit, or from
    // the runtime after all, for a program that printed before its
    // start-up) does nothing more.
    if (thread::main_thread::get().is_none())
      (void)sys::pal::posix::os::at_exit(shutdown_at_exit, nullptr);
  });
  return Stdout(&STDOUT.get());
}

Stderr stderr() { return Stderr(&INSTANCE); }

void cleanup() {
  if (STDOUT.init([](void *at) { make_stdout(at, 0); }))
    return; // never used: created unbuffered, nothing to write out
  // Only if that needs no waiting: a thread that holds the lock may hold it
  // for ever, and exit must not hang on it.
  Option<sync::ReentrantLockGuard<detail::BorrowCell<StdoutStream>>> guard =
      STDOUT.get().try_lock();
  if (guard.is_none())
    return;
  // Replacing the line writer drops the old one, which writes out what it
  // buffered (errors ignored); the new one has no buffer.
  (**guard).borrow_mut().replace(usize{0}, StdoutRaw());
}

// ---------------------------------------------------------------------------
// Standard input.

StdinLock Stdin::lock() const {
  auto locked = inner->lock();
  if (locked.is_ok())
    return StdinLock(static_cast<decltype(locked) &&>(locked).take_value());
  return StdinLock(
      static_cast<decltype(locked) &&>(locked).take_error().into_inner());
}

Result<usize> Stdin::read_line(String &buf) const {
  return lock().read_line(buf);
}
Result<usize> Stdin::read(Slice<u8> buf) { return lock().read(buf); }
Result<Unit> Stdin::read_buf(BorrowedCursor cursor) {
  return lock().read_buf(cursor);
}
Result<usize> Stdin::read_vectored(Slice<IoSliceMut> bufs) {
  return lock().read_vectored(bufs);
}
Result<usize> Stdin::read_to_end(ByteVec &buf) {
  return lock().read_to_end(buf);
}
Result<usize> Stdin::read_to_string(String &buf) {
  return lock().read_to_string(buf);
}
Result<Unit> Stdin::read_exact(Slice<u8> buf) { return lock().read_exact(buf); }
Result<Unit> Stdin::read_buf_exact(BorrowedCursor cursor) {
  return lock().read_buf_exact(cursor);
}

Result<usize> StdinLock::read(Slice<u8> buf) { return (*guard).read(buf); }
Result<Unit> StdinLock::read_buf(BorrowedCursor cursor) {
  return (*guard).read_buf(cursor);
}
Result<usize> StdinLock::read_vectored(Slice<IoSliceMut> bufs) {
  return (*guard).read_vectored(bufs);
}
Result<usize> StdinLock::read_to_end(ByteVec &buf) {
  return (*guard).read_to_end(buf);
}
Result<usize> StdinLock::read_to_string(String &buf) {
  return (*guard).read_to_string(buf);
}
Result<Unit> StdinLock::read_exact(Slice<u8> buf) {
  return (*guard).read_exact(buf);
}
Result<Unit> StdinLock::read_buf_exact(BorrowedCursor cursor) {
  return (*guard).read_buf_exact(cursor);
}
Result<Slice<const u8>> StdinLock::fill_buf() { return (*guard).fill_buf(); }
void StdinLock::consume(usize n) { (*guard).consume(n); }
Result<usize> StdinLock::read_until(u8 delim, ByteVec &buf) {
  return (*guard).read_until(delim, buf);
}
Result<usize> StdinLock::read_line(String &buf) {
  return (*guard).read_line(buf);
}

// ---------------------------------------------------------------------------
// Standard output and standard error.

Result<usize> StdoutLock::write(Slice<const u8> buf) {
  return (*guard).borrow_mut()->write(buf);
}
Result<usize> StdoutLock::write_vectored(Slice<const IoSlice> bufs) {
  return (*guard).borrow_mut()->write_vectored(bufs);
}
Result<Unit> StdoutLock::flush() { return (*guard).borrow_mut()->flush(); }
Result<Unit> StdoutLock::write_all(Slice<const u8> buf) {
  return (*guard).borrow_mut()->write_all(buf);
}
Result<Unit> StdoutLock::write_all_vectored(Slice<IoSlice> bufs) {
  return (*guard).borrow_mut()->write_all_vectored(bufs);
}

// The borrow reaches the line writer and ends before the formatting runs:
// the engine copies the text into the room the line writer lends it, and
// a formatting function that writes to standard output borrows the stream
// in turn, its write taking the engine's bytes back first so that the
// bytes keep their order. The line rules apply once, to the whole text.
Result<Unit> StdoutLock::write_fmt(const core::fmt::Arguments &args) {
  StdoutStream *stream;
  {
    auto borrowed = (*guard).borrow_mut();
    stream = &*borrowed;
  }
  return stream->write_fmt(args);
}

Result<usize> StderrLock::write(Slice<const u8> buf) {
  return (*guard).borrow_mut()->write(buf);
}
Result<usize> StderrLock::write_vectored(Slice<const IoSlice> bufs) {
  return (*guard).borrow_mut()->write_vectored(bufs);
}
Result<Unit> StderrLock::flush() { return (*guard).borrow_mut()->flush(); }
Result<Unit> StderrLock::write_all(Slice<const u8> buf) {
  return (*guard).borrow_mut()->write_all(buf);
}
Result<Unit> StderrLock::write_all_vectored(Slice<IoSlice> bufs) {
  return (*guard).borrow_mut()->write_all_vectored(bufs);
}

StdoutLock Stdout::lock() const { return StdoutLock(inner->lock()); }

Result<usize> Stdout::write(Slice<const u8> buf) { return lock().write(buf); }
Result<usize> Stdout::write_vectored(Slice<const IoSlice> bufs) {
  return lock().write_vectored(bufs);
}
Result<Unit> Stdout::flush() { return lock().flush(); }
Result<Unit> Stdout::write_all(Slice<const u8> buf) {
  return lock().write_all(buf);
}
Result<Unit> Stdout::write_all_vectored(Slice<IoSlice> bufs) {
  return lock().write_all_vectored(bufs);
}
Result<Unit> Stdout::write_fmt(const core::fmt::Arguments &args) {
  return lock().write_fmt(args);
}

StderrLock Stderr::lock() const { return StderrLock(inner->lock()); }

Result<usize> Stderr::write(Slice<const u8> buf) { return lock().write(buf); }
Result<usize> Stderr::write_vectored(Slice<const IoSlice> bufs) {
  return lock().write_vectored(bufs);
}
Result<Unit> Stderr::flush() { return lock().flush(); }
Result<Unit> Stderr::write_all(Slice<const u8> buf) {
  return lock().write_all(buf);
}
Result<Unit> Stderr::write_all_vectored(Slice<IoSlice> bufs) {
  return lock().write_all_vectored(bufs);
}
Result<Unit> Stderr::write_fmt(const core::fmt::Arguments &args) {
  return lock().write_fmt(args);
}

} // namespace velk::std::io::stdio

namespace velk::std::io::stdio {

namespace kernel_copy = sys::pal::posix::kernel_copy;

// A standard descriptor as a copy end; one whose attributes cannot be read
// (closed, most likely) is left to the read/write loop, where a closed one
// reads as empty and writes as a sink.
static kernel_copy::CopyParams std_fd_params(int fd) {
  kernel_copy::FdMeta meta = kernel_copy::fd_to_meta(fd);
  if (meta.kind == kernel_copy::FdMeta::Kind::NoneObtained)
    return {meta, None};
  return {meta, Some(fd)};
}

kernel_copy::CopyParams StdinLock::copy_params() const {
  if (!(*guard).buffer().is_empty())
    return {kernel_copy::FdMeta::none(), None};
  return std_fd_params(0);
}

kernel_copy::CopyParams StdoutLock::copy_params() const {
  if (!(*guard).borrow_mut()->buffer().is_empty())
    return {kernel_copy::FdMeta::none(), None};
  return std_fd_params(1);
}

kernel_copy::CopyParams StderrLock::copy_params() const {
  return std_fd_params(2);
}

} // namespace velk::std::io::stdio

namespace velk::core::fmt {
using namespace std::io::stdio;

Result Debug<Stdin>::fmt(const Stdin &, Formatter &f) {
  return f.debug_struct("Stdin").finish_non_exhaustive();
}
Result Debug<StdinLock>::fmt(const StdinLock &, Formatter &f) {
  return f.debug_struct("StdinLock").finish_non_exhaustive();
}
Result Debug<Stdout>::fmt(const Stdout &, Formatter &f) {
  return f.debug_struct("Stdout").finish_non_exhaustive();
}
Result Debug<StdoutLock>::fmt(const StdoutLock &, Formatter &f) {
  return f.debug_struct("StdoutLock").finish_non_exhaustive();
}
Result Debug<Stderr>::fmt(const Stderr &, Formatter &f) {
  return f.debug_struct("Stderr").finish_non_exhaustive();
}
Result Debug<StderrLock>::fmt(const StderrLock &, Formatter &f) {
  return f.debug_struct("StderrLock").finish_non_exhaustive();
}
} // namespace velk::core::fmt
