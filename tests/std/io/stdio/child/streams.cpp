// The standard streams of a program started through VELK_MAIN, one
// scenario per VELK_TEST_MODE:
//
//   closed-stdout      closes descriptor 1, prints, then reports on stderr
//   closed-stdin       closes descriptor 0, reads every way, reports
//   broken-pipe        points descriptor 1 at a pipe without a reader, prints
//   broken-stderr      the same with descriptor 2 and eprintln; a panic hook
//                      passes the message to the standard error the program
//                      began with, then runs the default hook
//   no-newline         prints text without a final newline and returns
//   no-newline-exit    the same, leaving through std::process::exit
//   held-at-exit       a thread holds the stdout lock while main returns
//   unbuffered-after   an exit handler prints after the exit flush
//   capture-threads    one thread captures while another prints
//   nested             a formatting function prints to standard output
//   reentrant          the stdout lock taken twice, printing under both
//   read-line          reads one line from standard input
//   eprint             prints to standard error
//   lines              reads standard input line by line
//   copy               copies standard input to standard output after a
//                      line was read and text printed without a newline
//   copy-direct        the same with nothing buffered on either side
#include "alloc/src/fmt.h"
#include "core/src/fmt/format_args.h"
#include "std/src/io/copy.h"
#include "std/src/io/stdio/capture.h"
#include "std/src/io/stdio/print.h"
#include "std/src/io/stdio/stdio.h"
#include "std/src/panicking/hook.h"
#include "std/src/process.h"
#include "std/src/rt/entry.h"

#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <string>
#include <unistd.h>

namespace {

namespace io = velk::std::io;
using velk::Slice;
using velk::u8;

// Unbuffered, past the library, to report what the scenario saw.
void report(const std::string &text) {
  (void)!write(STDERR_FILENO, text.data(), text.size());
}

std::string describe(const io::Result<velk::usize> &r) {
  if (r.is_ok())
    return "ok " + std::to_string(r.value_ref());
  return "error";
}

std::string text_of(const io::Error &e) {
  velk::alloc::string::String s =
      velk::alloc::fmt::format::format_inner(velk::format_args<"{}">(e));
  return std::string(s.as_str().as_ptr(), s.len());
}

velk::Str str_of(const std::string &s) { return velk::Str(s.data(), s.size()); }

pthread_mutex_t held_mutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t held_cond = PTHREAD_COND_INITIALIZER;
bool lock_taken = false;

void *hold_stdout(void *) {
  io::stdio::StdoutLock lock = io::stdout().lock();
  pthread_mutex_lock(&held_mutex);
  lock_taken = true;
  pthread_cond_signal(&held_cond);
  pthread_mutex_unlock(&held_mutex);
  for (;;)
    pause();
}

void on_exit_print() {
  velk::print<"after the flush">();
  _exit(0);
}

struct PrintsWhenFormatted {};

// Where forward_panic writes: a copy of the standard error the program
// began with.
int panic_report_fd = -1;

void forward_panic(const velk::std::panic::PanicHookInfo &info) {
  velk::Option<velk::Str> message = info.payload_as_str();
  std::string line =
      message.is_some() ? std::string(message->as_ptr(), message->len()) : "?";
  line += "\n";
  (void)!write(panic_report_fd, line.data(), line.size());
  velk::std::panicking::default_hook(info);
}

// Points descriptor `target` at a pipe whose reading end is closed.
bool point_at_broken_pipe(int target) {
  int fds[2];
  if (pipe(fds) != 0)
    return false;
  close(fds[0]);
  bool moved = dup2(fds[1], target) == target;
  close(fds[1]);
  return moved;
}

} // namespace

template <> struct velk::core::fmt::Display<PrintsWhenFormatted> {
  static Result fmt(const PrintsWhenFormatted &, Formatter &f) {
    velk::print<"[inner]">();
    return f.write_str("value");
  }
};

namespace {

void *print_real(void *) {
  velk::println<"real from the other thread">();
  return nullptr;
}

int program() {
  const char *mode_env = getenv("VELK_TEST_MODE");
  const std::string mode = mode_env != nullptr ? mode_env : "";
  if (mode == "closed-stdout") {
    close(STDOUT_FILENO);
    velk::println<"into the void {}">(1);
    velk::print<"no newline">();
    auto flushed = io::stdout().flush();
    report(std::string("printed; flush ") + (flushed.is_ok() ? "ok" : "error") +
           "\n");
    return 0;
  }
  if (mode == "closed-stdin") {
    close(STDIN_FILENO);
    velk::alloc::string::String line;
    report("read_line " + describe(io::stdin().read_line(line)) + "\n");
    io::ByteVec all;
    report("read_to_end " + describe(io::stdin().read_to_end(all)) + "\n");
    u8 buf[4];
    auto exact = io::stdin().read_exact(Slice<u8>(buf, 4));
    report("read_exact " +
           (exact.is_ok() ? std::string("ok") : text_of(exact.error_ref())) +
           "\n");
    return 0;
  }
  if (mode == "broken-pipe") {
    if (!point_at_broken_pipe(STDOUT_FILENO))
      return 97;
    velk::println<"nobody reads this">();
    return 0;
  }
  if (mode == "broken-stderr") {
    panic_report_fd = dup(STDERR_FILENO);
    if (panic_report_fd < 0 || !point_at_broken_pipe(STDERR_FILENO))
      return 97;
    velk::std::panicking::set_hook(
        velk::std::panicking::PanicHook::from_fn(forward_panic));
    velk::eprintln<"nobody reads {}">("this");
    return 0;
  }
  if (mode == "no-newline") {
    velk::print<"{} without a newline">("text");
    return 0;
  }
  if (mode == "no-newline-exit") {
    velk::print<"{} without a newline">("exit");
    velk::std::process::exit(3);
  }
  if (mode == "held-at-exit") {
    velk::print<"buffered by main">();
    pthread_t t;
    if (pthread_create(&t, nullptr, hold_stdout, nullptr) != 0)
      return 97;
    pthread_mutex_lock(&held_mutex);
    while (!lock_taken)
      pthread_cond_wait(&held_cond, &held_mutex);
    pthread_mutex_unlock(&held_mutex);
    return 0;
  }
  if (mode == "unbuffered-after") {
    atexit(on_exit_print);
    velk::print<"before exit, ">();
    return 0;
  }
  if (mode == "capture-threads") {
    io::stdio::LocalStream sink = io::stdio::new_capture();
    (void)io::stdio::set_output_capture(velk::Some(sink.clone()));
    velk::println<"captured {}">(1);
    pthread_t t;
    if (pthread_create(&t, nullptr, print_real, nullptr) != 0)
      return 97;
    pthread_join(t, nullptr);
    velk::eprintln<"captured from stderr">();
    (void)io::stdio::set_output_capture(velk::None);
    velk::Vec<u8> bytes = sink->take();
    velk::println<"the capture held: {}">(
        velk::core::str::Str::from_utf8_unchecked(bytes.as_slice()));
    return 0;
  }
  if (mode == "nested") {
    velk::println<"outer {} done">(PrintsWhenFormatted{});
    return 0;
  }
  if (mode == "reentrant") {
    io::stdio::StdoutLock outer = io::stdout().lock();
    io::stdio::StdoutLock inner = io::stdout().lock();
    (void)io::write_fmt<"inner {}\n">(inner, 1);
    velk::println<"println while held">();
    (void)io::write_fmt<"outer {}\n">(outer, 2);
    return 0;
  }
  if (mode == "read-line") {
    velk::alloc::string::String line;
    auto n = io::stdin().read_line(line);
    velk::println<"{} [{}]">(str_of(describe(n)), line.as_str());
    return 0;
  }
  if (mode == "eprint") {
    velk::eprint<"to {}, ">("stderr");
    velk::eprintln<"unbuffered">();
    return 0;
  }
  if (mode == "lines") {
    auto lines = io::stdin().lines();
    for (;;) {
      auto line = lines.next();
      if (line.is_none())
        break;
      velk::println<"<{}>">(line->value_ref().as_str());
    }
    return 0;
  }
  if (mode == "copy" || mode == "copy-direct") {
    io::stdio::StdinLock in = io::stdin().lock();
    if (mode == "copy") {
      velk::alloc::string::String first;
      (void)in.read_line(first); // the rest of the input stays buffered
      velk::print<"first: {}head ">(first.as_str());
    }
    io::stdio::StdoutLock out = io::stdout().lock();
    auto n = io::copy(in, out);
    report(n.is_ok() ? "copied " + std::to_string(n.value_ref()) + "\n"
                     : "copy failed\n");
    return 0;
  }
  return 98;
}

} // namespace

VELK_MAIN(program)
