// The process's standard streams: standard input behind an 8192-byte read
// buffer and a mutex, standard output behind a 1024-byte line buffer and a
// reentrant lock, standard error unbuffered behind a reentrant lock; the
// handles and locks that reach them; and the exit flush.
//
//   Stdout out = stdout();
//   {
//     StdoutLock lock = out.lock();            // held for several writes
//     VELK_TRY(lock.write_all(bytes_of("a ")));
//     VELK_TRY(io::write_fmt<"{}\n">(lock, 42));  // "a 42\n" goes out here
//   }
//   String line;
//   VELK_TRY(stdin().read_line(line));         // "…\n", newline kept
//
// The instances are created on first use and never destroyed. A closed
// standard descriptor is not an error (std/src/io/stdio/raw.h). The same
// thread may take the lock of standard output or error again while it
// holds it; each operation borrows the stream for its own duration only,
// so a formatted write whose arguments print to the same stream works,
// while a borrow nested inside one operation panics with "RefCell already
// borrowed".
#pragma once

#include "alloc/src/string.h"
#include "core/src/cell/borrow_panic.h"
#include "core/src/cxx/construct_at.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
#include "core/src/io/borrowed_buf.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/panic/location.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/slice/slice.h"
#include "std/src/io/buffered/bufreader.h"
#include "std/src/io/buffered/linewriter.h"
#include "std/src/io/error.h"
#include "std/src/io/io_slice.h"
#include "std/src/io/protocols.h"
#include "std/src/io/stdio/raw.h"
#include "std/src/os/fd/owned.h"
#include "std/src/sync/poison/mutex.h"
#include "std/src/sync/reentrant_lock.h"
#include "std/src/sys/pal/posix/kernel_copy.h"

namespace velk::std::io::stdio {

namespace detail {

// A value that allows one mutable borrow at a time, through a shared
// reference (what a reentrant lock's guard gives). A second borrow while
// one is alive panics with "RefCell already borrowed".
template <class T> class BorrowCell {
public:
  template <class... A>
  constexpr explicit BorrowCell(A &&...args)
      : value(static_cast<A &&>(args)...) {}
  BorrowCell(const BorrowCell &) = delete;
  BorrowCell &operator=(const BorrowCell &) = delete;

  class [[nodiscard]] Borrow {
  public:
    Borrow(const Borrow &) = delete;
    Borrow &operator=(const Borrow &) = delete;
    ~Borrow() { cell->borrowed = false; }
    T &operator*() const { return cell->value; }
    T *operator->() const { return &cell->value; }
    // Replaces the value: the old one is destroyed (with whatever its
    // destructor does), then the new one built in its place.
    template <class... A> void replace(A &&...args) const {
      cell->value.~T();
      cxx::construct_at(&cell->value, static_cast<A &&>(args)...);
    }

  private:
    friend class BorrowCell;
    explicit Borrow(const BorrowCell *c) : cell(c) {}
    const BorrowCell *cell;
  };

  Borrow borrow_mut(const core::panic::Location &location =
                        core::panic::Location::caller()) const {
    if (borrowed)
      core::cell::panic_already_borrowed(location);
    borrowed = true;
    return Borrow(this);
  }

private:
  mutable bool borrowed = false;
  mutable T value;
};

// Whether standard descriptor `fd` refers to a terminal; a closed one does
// not.
[[nodiscard]] inline bool std_fd_is_terminal(os::fd::RawFd fd) {
  return os::fd::BorrowedFd::borrow_raw(fd).is_terminal();
}

} // namespace detail

using StdoutStream = buffered::LineWriter<StdoutRaw>;
using StdoutInstance = sync::ReentrantLock<detail::BorrowCell<StdoutStream>>;
using StderrInstance = sync::ReentrantLock<detail::BorrowCell<StderrRaw>>;
using StdinStream = buffered::BufReader<StdinRaw>;
using StdinInstance = sync::Mutex<StdinStream>;

// ---------------------------------------------------------------------------
// Standard input.

// The held lock of standard input: a buffered reader of descriptor 0.
class StdinLock final : public Read<StdinLock>, public BufRead<StdinLock> {
public:
  [[nodiscard]] VELK_EXPORT Result<usize> read(Slice<u8> buf);
  [[nodiscard]] VELK_EXPORT Result<Unit> read_buf(BorrowedCursor cursor);
  [[nodiscard]] VELK_EXPORT Result<usize> read_vectored(Slice<IoSliceMut> bufs);
  [[nodiscard]] bool is_read_vectored() const { return true; }
  [[nodiscard]] VELK_EXPORT Result<usize> read_to_end(ByteVec &buf);
  [[nodiscard]] VELK_EXPORT Result<usize> read_to_string(String &buf);
  [[nodiscard]] VELK_EXPORT Result<Unit> read_exact(Slice<u8> buf);
  [[nodiscard]] VELK_EXPORT Result<Unit> read_buf_exact(BorrowedCursor cursor);
  [[nodiscard]] VELK_EXPORT Result<Slice<const u8>> fill_buf();
  VELK_EXPORT void consume(usize n);
  [[nodiscard]] VELK_EXPORT Result<usize> read_until(u8 delim, ByteVec &buf);
  [[nodiscard]] VELK_EXPORT Result<usize> read_line(String &buf);
  // Whether descriptor 0 refers to a terminal.
  [[nodiscard]] bool is_terminal() const {
    return detail::std_fd_is_terminal(0);
  }
  // For io::copy: descriptor 0, while nothing is buffered (else the copy
  // reads through the buffer, so that the buffered bytes come first).
  [[nodiscard]] VELK_EXPORT sys::pal::posix::kernel_copy::CopyParams
  copy_params() const;

private:
  friend class Stdin;
  explicit StdinLock(sync::MutexGuard<StdinStream> g)
      : guard(static_cast<sync::MutexGuard<StdinStream> &&>(g)) {}

  sync::MutexGuard<StdinStream> guard;
};

// The lines of a buffered reader, each without its "\n" or "\r\n"; a read
// error is an item of its own, and the iteration ends at the end of the
// stream.
template <class B> class Lines {
public:
  explicit Lines(B reader) : inner(static_cast<B &&>(reader)) {}

  [[nodiscard]] Option<Result<String>> next() {
    String line;
    Result<usize> n = inner.read_line(line);
    if (n.is_err())
      return Some(
          Result<String>(Err(static_cast<Result<usize> &&>(n).take_error())));
    if (n.value_ref() == 0)
      return None;
    ByteVec &bytes = line.as_mut_vec();
    if (!bytes.is_empty() && bytes[bytes.len() - 1] == '\n') {
      bytes.truncate(bytes.len() - 1);
      if (!bytes.is_empty() && bytes[bytes.len() - 1] == '\r')
        bytes.truncate(bytes.len() - 1);
    }
    return Some(Result<String>(Ok(static_cast<String &&>(line))));
  }

private:
  B inner;
};

// A handle to standard input; copies refer to the same stream.
class Stdin final : public Read<Stdin> {
public:
  // Locks the stream for several reads; a mutex poisoned by a panic of
  // another reader is taken anyway. Blocks while another thread holds it.
  [[nodiscard]] VELK_EXPORT StdinLock lock() const;
  // Appends one line, its "\n" included, and returns its length (0 at the
  // end of the stream). Bytes that are not UTF-8 are not appended: the
  // error is "stream did not contain valid UTF-8".
  [[nodiscard]] VELK_EXPORT Result<usize> read_line(String &buf) const;
  // The lines that follow, under the lock for as long as the iterator
  // lives.
  [[nodiscard]] Lines<StdinLock> lines() const {
    return Lines<StdinLock>(lock());
  }
  // Whether descriptor 0 refers to a terminal; takes no lock.
  [[nodiscard]] bool is_terminal() const {
    return detail::std_fd_is_terminal(0);
  }

  [[nodiscard]] VELK_EXPORT Result<usize> read(Slice<u8> buf);
  [[nodiscard]] VELK_EXPORT Result<Unit> read_buf(BorrowedCursor cursor);
  [[nodiscard]] VELK_EXPORT Result<usize> read_vectored(Slice<IoSliceMut> bufs);
  [[nodiscard]] bool is_read_vectored() const { return true; }
  [[nodiscard]] VELK_EXPORT Result<usize> read_to_end(ByteVec &buf);
  [[nodiscard]] VELK_EXPORT Result<usize> read_to_string(String &buf);
  [[nodiscard]] VELK_EXPORT Result<Unit> read_exact(Slice<u8> buf);
  [[nodiscard]] VELK_EXPORT Result<Unit> read_buf_exact(BorrowedCursor cursor);

private:
  friend Stdin stdin();
  explicit Stdin(StdinInstance *i) : inner(i) {}
  StdinInstance *inner;
};

// ---------------------------------------------------------------------------
// Standard output and standard error.

// The held lock of standard output. Each operation borrows the stream for its
// own duration; write_fmt borrows it to reach the line writer and not while
// the formatting runs, so a formatting function that prints to the same
// stream borrows it in turn.
class StdoutLock final : public Write<StdoutLock> {
public:
  // Formats `args` into the line buffer in place, then writes out the
  // completed lines in one flush (LineWriterShim::write_fmt): the writer's
  // error comes back; a formatting error without one panics with "a
  // formatting trait implementation returned an error when the underlying
  // stream did not".
  [[nodiscard]] VELK_EXPORT Result<Unit>
  write_fmt(const core::fmt::Arguments &args);
  [[nodiscard]] VELK_EXPORT Result<usize> write(Slice<const u8> buf);
  [[nodiscard]] VELK_EXPORT Result<usize>
  write_vectored(Slice<const IoSlice> bufs);
  [[nodiscard]] bool is_write_vectored() const { return true; }
  [[nodiscard]] VELK_EXPORT Result<Unit> flush();
  [[nodiscard]] VELK_EXPORT Result<Unit> write_all(Slice<const u8> buf);
  [[nodiscard]] VELK_EXPORT Result<Unit>
  write_all_vectored(Slice<IoSlice> bufs);
  // Whether descriptor 1 refers to a terminal.
  [[nodiscard]] bool is_terminal() const {
    return detail::std_fd_is_terminal(1);
  }
  // For io::copy: descriptor 1, while the line buffer is empty (else the
  // copy writes through it, so that the buffered text goes first).
  [[nodiscard]] VELK_EXPORT sys::pal::posix::kernel_copy::CopyParams
  copy_params() const;

private:
  friend class Stdout;
  using Guard = sync::ReentrantLockGuard<detail::BorrowCell<StdoutStream>>;
  explicit StdoutLock(Guard g) : guard(static_cast<Guard &&>(g)) {}

  Guard guard;
};

// The held lock of standard error. Each operation borrows the stream for its
// own duration; write_fmt is the protocol's, one write_all per piece, so a
// formatting function that prints to the same stream borrows it between
// pieces, not inside one.
class StderrLock final : public Write<StderrLock> {
public:
  [[nodiscard]] VELK_EXPORT Result<usize> write(Slice<const u8> buf);
  [[nodiscard]] VELK_EXPORT Result<usize>
  write_vectored(Slice<const IoSlice> bufs);
  [[nodiscard]] bool is_write_vectored() const { return true; }
  [[nodiscard]] VELK_EXPORT Result<Unit> flush();
  [[nodiscard]] VELK_EXPORT Result<Unit> write_all(Slice<const u8> buf);
  [[nodiscard]] VELK_EXPORT Result<Unit>
  write_all_vectored(Slice<IoSlice> bufs);
  // Whether descriptor 2 refers to a terminal.
  [[nodiscard]] bool is_terminal() const {
    return detail::std_fd_is_terminal(2);
  }
  // For io::copy: descriptor 2.
  [[nodiscard]] VELK_EXPORT sys::pal::posix::kernel_copy::CopyParams
  copy_params() const;

private:
  friend class Stderr;
  using Guard = sync::ReentrantLockGuard<detail::BorrowCell<StderrRaw>>;
  explicit StderrLock(Guard g) : guard(static_cast<Guard &&>(g)) {}

  Guard guard;
};

// A handle to standard output; copies refer to the same stream. Each
// operation takes the lock for its duration, so the bytes of one write_all
// or write_fmt are not interleaved with another thread's.
class Stdout final : public Write<Stdout> {
public:
  // Takes the lock (again, if this thread holds it already). Panics with
  // "lock count overflow in reentrant mutex" past 2^32 - 1 holds.
  [[nodiscard]] VELK_EXPORT StdoutLock lock() const;
  // Whether descriptor 1 refers to a terminal; takes no lock.
  [[nodiscard]] bool is_terminal() const {
    return detail::std_fd_is_terminal(1);
  }

  [[nodiscard]] VELK_EXPORT Result<usize> write(Slice<const u8> buf);
  [[nodiscard]] VELK_EXPORT Result<usize>
  write_vectored(Slice<const IoSlice> bufs);
  [[nodiscard]] bool is_write_vectored() const { return true; }
  // Writes out the line buffer.
  [[nodiscard]] VELK_EXPORT Result<Unit> flush();
  [[nodiscard]] VELK_EXPORT Result<Unit> write_all(Slice<const u8> buf);
  [[nodiscard]] VELK_EXPORT Result<Unit>
  write_all_vectored(Slice<IoSlice> bufs);
  [[nodiscard]] VELK_EXPORT Result<Unit>
  write_fmt(const core::fmt::Arguments &args);

private:
  friend Stdout stdout();
  explicit Stdout(StdoutInstance *i) : inner(i) {}
  StdoutInstance *inner;
};

// A handle to standard error, unbuffered: every write goes to descriptor 2
// at once, and flush does nothing.
class Stderr final : public Write<Stderr> {
public:
  [[nodiscard]] VELK_EXPORT StderrLock lock() const;
  // Whether descriptor 2 refers to a terminal; takes no lock.
  [[nodiscard]] bool is_terminal() const {
    return detail::std_fd_is_terminal(2);
  }

  [[nodiscard]] VELK_EXPORT Result<usize> write(Slice<const u8> buf);
  [[nodiscard]] VELK_EXPORT Result<usize>
  write_vectored(Slice<const IoSlice> bufs);
  [[nodiscard]] bool is_write_vectored() const { return true; }
  [[nodiscard]] VELK_EXPORT Result<Unit> flush();
  [[nodiscard]] VELK_EXPORT Result<Unit> write_all(Slice<const u8> buf);
  [[nodiscard]] VELK_EXPORT Result<Unit>
  write_all_vectored(Slice<IoSlice> bufs);
  [[nodiscard]] VELK_EXPORT Result<Unit>
  write_fmt(const core::fmt::Arguments &args);

private:
  friend Stderr stderr();
  explicit Stderr(StderrInstance *i) : inner(i) {}
  StderrInstance *inner;
};

// The handles; the first call of stdin() and stdout() creates the stream.
// In a program not started through the runtime (a C++ `main` of its own),
// creating standard output also registers the runtime's shutdown work with
// the C library's exit handlers, so that what the line buffer holds at exit
// is written out there.
[[nodiscard]] VELK_EXPORT Stdin stdin();
[[nodiscard]] VELK_EXPORT Stdout stdout();
[[nodiscard]] VELK_EXPORT Stderr stderr();

// The exit flush, run once by the runtime's shutdown work. Writes out what
// standard output buffers and leaves it unbuffered, so that a thread that
// prints after it writes at once. Never waits: when another thread holds
// the lock of standard output, nothing is flushed (what it buffers is
// lost). A standard output never used is created unbuffered.
void cleanup();

} // namespace velk::std::io::stdio

namespace velk::core::fmt {
// "Stdin { .. }" and the like: the handles and locks show nothing of their
// state.
template <> struct Debug<std::io::stdio::Stdin> {
  VELK_EXPORT static Result fmt(const std::io::stdio::Stdin &, Formatter &f);
};
template <> struct Debug<std::io::stdio::StdinLock> {
  VELK_EXPORT static Result fmt(const std::io::stdio::StdinLock &,
                                Formatter &f);
};
template <> struct Debug<std::io::stdio::Stdout> {
  VELK_EXPORT static Result fmt(const std::io::stdio::Stdout &, Formatter &f);
};
template <> struct Debug<std::io::stdio::StdoutLock> {
  VELK_EXPORT static Result fmt(const std::io::stdio::StdoutLock &,
                                Formatter &f);
};
template <> struct Debug<std::io::stdio::Stderr> {
  VELK_EXPORT static Result fmt(const std::io::stdio::Stderr &, Formatter &f);
};
template <> struct Debug<std::io::stdio::StderrLock> {
  VELK_EXPORT static Result fmt(const std::io::stdio::StderrLock &,
                                Formatter &f);
};
} // namespace velk::core::fmt

namespace velk::std::io {
using stdio::stderr;
using stdio::stdin;
using stdio::stdout;
} // namespace velk::std::io
