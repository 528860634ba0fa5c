// The demo: a program started through the runtime's entry point that prints
// formatted text and numbers to standard output, parses, sorts and
// upper-cases, times itself, shares a counter between named threads under a
// mutex and reports the panic of one of them, reports an operating-system
// error on standard error and catches a panic.
#include "velk/format.h"
#include "velk/io.h"
#include "velk/num.h"
#include "velk/panic.h"
#include "velk/print.h"
#include "velk/process.h"
#include "velk/sort.h"
#include "velk/str.h"
#include "velk/sync.h"
#include "velk/thread.h"
#include "velk/time.h"
#include "velk/vec.h"

namespace {

using velk::f64;
using velk::u64;

constexpr int THREADS = 4;
constexpr u64 ROUNDS = 10000;

constinit velk::std::sync::poison::mutex::Mutex<u64> COUNTER{0};

// Counts up and says which thread it was.
velk::String count_up() {
  for (u64 i = 0; i < ROUNDS; ++i)
    *COUNTER.lock().unwrap() += 1;
  velk::std::thread::Thread me = velk::std::thread::current::current();
  return velk::format<"{} counted {}">(me.name().unwrap(), ROUNDS);
}

int demo_main() {
  velk::std::time::Instant start = velk::std::time::Instant::now();
  velk::println<"hello from the Velk runtime">();
  bool ok = true;

  velk::alloc::vec::Vec<u64> squares;
  for (u64 i = 1; i <= 5; ++i)
    squares.push(i * i);
  velk::println<"squares: {} {} {} {} {}; 255 is {:#x}, {:#o}, {:#b}">(
      squares[0], squares[1], squares[2], squares[3], squares[4], 255, 255,
      255);

  velk::alloc::vec::Vec<f64> values;
  const velk::Str texts[] = {velk::Str("2.5"), velk::Str("-0.125"),
                             velk::Str("6.02214076e23"), velk::Str("1e-7")};
  for (velk::Str text : texts)
    values.push(velk::parse<f64>(text).unwrap());
  velk::sort(values.as_mut_slice());
  velk::println<"sorted: {} {} {} {:e}; {}">(
      values[0], values[1], values[2], values[3],
      velk::alloc::str::to_uppercase("straße"));

  using Counter = velk::std::thread::JoinHandle<velk::String>;
  velk::alloc::vec::Vec<Counter> counters;
  for (int i = 0; i < THREADS; ++i)
    counters.push(velk::std::thread::Builder()
                      .name(velk::format<"counter-{}">(i))
                      .spawn(count_up)
                      .expect("the demo starts its threads"));
  for (Counter &c : counters) {
    auto said = static_cast<Counter &&>(c).join();
    ok = ok && said.is_ok();
    if (said.is_ok())
      velk::println<"{}">(said.value_ref());
  }
  u64 total = *COUNTER.lock().unwrap();
  velk::println<"{} threads counted to {:>8}">(THREADS, total);

  // The panic report on standard error names the thread; its payload
  // reaches join.
  auto doomed = velk::std::thread::Builder()
                    .name(velk::String::from("doomed"))
                    .spawn([]() -> u64 {
                      velk::core::panicking::panic("the worker gives up");
                    })
                    .expect("the demo starts its threads");
  auto outcome =
      static_cast<velk::std::thread::JoinHandle<u64> &&>(doomed).join();
  ok = ok && outcome.is_err();
  if (outcome.is_err())
    velk::println<"thread 'doomed' panicked: {}">(
        velk::std::panicking::payload_as_str(outcome.error_ref().as_ref()));

  velk::std::io::error::Error missing =
      velk::std::io::error::Error::from_raw_os_error(2);
  velk::eprintln<"error: an OS error, as a program reports one: {}">(missing);

  // The default hook reports the panic on standard error; the payload comes
  // back here.
  auto caught = velk::std::panic::catch_unwind(
      [] { velk::core::panicking::panic("the demo panics on purpose"); });
  ok = ok && caught.is_err();
  if (caught.is_err())
    velk::println<"caught a panic: {}">(
        velk::std::panicking::payload_as_str(caught.error_ref().as_ref()));

  velk::core::time::Duration elapsed = start.elapsed();
  velk::core::time::Duration tick =
      velk::core::time::Duration::from_micros(1500);
  velk::println<"a tick is {:?}; this took under {:?}">(
      tick, velk::core::time::Duration::from_secs(elapsed.as_secs() + 1));
  return ok && total == THREADS * ROUNDS ? 0 : 1;
}

} // namespace

VELK_MAIN(demo_main)
