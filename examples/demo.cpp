// The demo: a program started through the runtime's entry point that formats
// text and numbers, parses, sorts and upper-cases, times itself, shares a
// counter between threads under a mutex, reports an operating-system error
// and catches a panic.
#include <pthread.h>
#include <unistd.h>

#include "alloc/src/fmt.h"
#include "alloc/src/slice/sort.h"
#include "alloc/src/str.h"
#include "alloc/src/string.h"
#include "alloc/src/vec/vec.h"
#include "core/src/num/parse.h"
#include "core/src/panicking.h"
#include "core/src/str/str.h"
#include "core/src/time.h"
#include "std/src/io/error.h"
#include "std/src/panic/catch_unwind.h"
#include "std/src/panicking/payloads.h"
#include "std/src/rt/entry.h"
#include "std/src/sync/poison/mutex.h"
#include "std/src/time.h"

namespace {

using velk::f64;
using velk::u64;

// The standard streams are not part of the library yet, so the demo writes
// to the descriptor itself.
bool write_stdout(velk::Str text) {
  const char *p = text.as_ptr();
  size_t left = text.len();
  while (left > 0) {
    ssize_t n = write(STDOUT_FILENO, p, left);
    if (n < 0)
      return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

constexpr int THREADS = 4;
constexpr u64 ROUNDS = 10000;

constinit velk::std::sync::poison::mutex::Mutex<u64> COUNTER{0};

void *count_up(void *) {
  for (u64 i = 0; i < ROUNDS; ++i)
    *COUNTER.lock().unwrap() += 1;
  return nullptr;
}

int demo_main() {
  velk::std::time::Instant start = velk::std::time::Instant::now();
  bool ok = write_stdout("hello from the Velk runtime\n");

  velk::alloc::vec::Vec<u64> squares;
  for (u64 i = 1; i <= 5; ++i)
    squares.push(i * i);
  velk::String line =
      velk::format<"squares: {} {} {} {} {}; 255 is {:#x}, {:#o}, {:#b}\n">(
          squares[0], squares[1], squares[2], squares[3], squares[4], 255, 255,
          255);
  ok = ok && write_stdout(line.as_str());

  velk::alloc::vec::Vec<f64> values;
  const velk::Str texts[] = {velk::Str("2.5"), velk::Str("-0.125"),
                             velk::Str("6.02214076e23"), velk::Str("1e-7")};
  for (velk::Str text : texts)
    values.push(velk::parse<f64>(text).unwrap());
  velk::sort(values.as_mut_slice());
  ok = ok && write_stdout(velk::format<"sorted: {} {} {} {:e}; {}\n">(
                              values[0], values[1], values[2], values[3],
                              velk::alloc::str::to_uppercase("straße"))
                              .as_str());

  pthread_t threads[THREADS];
  for (pthread_t &t : threads)
    pthread_create(&t, nullptr, count_up, nullptr);
  for (pthread_t &t : threads)
    pthread_join(t, nullptr);
  u64 total = *COUNTER.lock().unwrap();
  ok = ok && write_stdout(
                 velk::format<"{} threads counted to {:>8}\n">(THREADS, total)
                     .as_str());

  velk::std::io::error::Error missing =
      velk::std::io::error::Error::from_raw_os_error(2);
  ok = ok && write_stdout(velk::format<"an OS error: {}\n">(missing).as_str());

  // The default hook reports the panic on standard error; the payload comes
  // back here.
  auto caught = velk::std::panic::catch_unwind(
      [] { velk::core::panicking::panic("the demo panics on purpose"); });
  ok =
      ok && caught.is_err() &&
      write_stdout(
          velk::format<"caught a panic: {}\n">(
              velk::std::panicking::payload_as_str(caught.error_ref().as_ref()))
              .as_str());

  velk::core::time::Duration elapsed = start.elapsed();
  velk::core::time::Duration tick =
      velk::core::time::Duration::from_micros(1500);
  ok =
      ok && write_stdout(velk::format<"a tick is {:?}; this took under {:?}\n">(
                             tick, velk::core::time::Duration::from_secs(
                                       elapsed.as_secs() + 1))
                             .as_str());
  return ok && total == THREADS * ROUNDS ? 0 : 1;
}

} // namespace

VELK_MAIN(demo_main)
