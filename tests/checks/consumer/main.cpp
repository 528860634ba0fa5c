// A program outside the tree: it includes every installed header (through the
// generated installed_headers.h) and calls inline code of the public ones,
// so that each out-of-line function that code reaches must link against the
// installed libvelk.so alone. Exits 0 when every result is the expected one.
#include "installed_headers.h"

#include <cstdio>
#include <utility>

namespace {

// Counts failed checks across all the groups; program() turns it into the exit status. It only
// ever grows from zero, so a test for a negative count is false at run time, yet the compiler
// still has to emit the code behind it.
int failures = 0;

// Reports and carries on, so one run lists every failed check instead of stopping at the first.
void check(bool ok, const char *what) {
  if (!ok) {
    std::printf("consumer: %s failed\n", what);
    ++failures;
  }
}

// Taking both sides as Str lets string literals and the views of owned strings be compared through
// one function.
bool same(velk::Str a, velk::Str b) { return a == b; }

// Unwrapping a Result is done on an rvalue and spends it, hence a fresh variable for each call.
void options_and_results() {
  check(velk::Option<int>(velk::Some(3)).unwrap() == 3, "Option::unwrap");
  check(velk::Option<int>(velk::Some(4)).expect("present") == 4,
        "Option::expect");
  velk::Result<int, int> ok = velk::Ok(5);
  check(std::move(ok).unwrap() == 5, "Result::unwrap");
  velk::Result<int, int> ok2 = velk::Ok(6);
  check(std::move(ok2).expect("ok") == 6, "Result::expect");
  velk::Result<int, int> err = velk::Err(7);
  check(std::move(err).unwrap_err() == 7, "Result::unwrap_err");
}

void containers() {
  velk::Vec<velk::u32> v;
  for (velk::u32 i = 0; i < 100; ++i)
    v.push(i);
  // Puts 1000 in front of 0..99; removing index 0 must hand it back and shift the rest into their
  // old places.
  v.insert(0, 1000);
  check(v.remove(0) == 1000, "Vec::remove");
  // Returns the 0 at the front and moves the last element, 99, into its place, so the vector is
  // now 99, 1, 2, ..., 98.
  check(v.swap_remove(0) == 0, "Vec::swap_remove");
  v.reserve(1000);
  v.reserve_exact(10);
  check(v.try_reserve(10).is_ok(), "Vec::try_reserve");
  v.truncate(10);
  v.shrink_to_fit();
  // After the truncation the elements are 99, 1, ..., 9. The length is tested first because &&
  // runs left to right and pop shortens the vector to nine.
  check(v.len() == 10 && std::move(v.pop()).unwrap() == 9, "Vec::pop");
  // Of the nine elements left, five stay in v and four move to the tail.
  velk::Vec<velk::u32> tail = v.split_off(5);
  check(tail.len() == 4, "Vec::split_off");

  velk::String s = velk::String::from("hello");
  s.push_str(", world");
  s.push(velk::Char(U'!'));
  check(same(s.as_str(), "hello, world!"), "String::push");
  check(std::move(s.pop()).unwrap() == velk::Char(U'!'), "String::pop");
  s.truncate(5);
  check(same(s.as_str(), "hello"), "String::truncate");

  velk::Box<velk::u64> b = velk::Box<velk::u64>::make(velk::u64{8});
  check(*b == 8, "Box::make");
  velk::Arc<velk::u64> a = velk::Arc<velk::u64>::make(velk::u64{9});
  velk::Arc<velk::u64> a2 = a.clone();
  check(*a2 == 9, "Arc::clone");
}

void formatting() {
  // The width 5 puts three spaces before "ab", which with the separating space makes the four in
  // the expected text. The 1500 ms duration prints in seconds under {:?}.
  velk::String s = velk::format<"{} {:>5} {:#x} {:?} {}">(
      velk::u64{42}, "ab", velk::u32{255},
      velk::core::time::Duration::from_millis(1500), velk::i64{-3});
  check(same(s.as_str(), "42    ab 0xff 1.5s -3"), "format");
}

void cells_and_locks() {
  velk::std::sync::OnceLock<int> cell;
  check(cell.set(1).is_ok(), "OnceLock::set");
  check(cell.set(2).is_err(), "OnceLock::set on a full cell");

  velk::std::sync::Mutex<int> m(0);
  {
    // The guard holds the lock until the end of this block, so the try_lock below meets a held
    // mutex and must return an error instead of waiting.
    auto guard = m.lock().unwrap();
    *guard += 1;
    auto busy = m.try_lock();
    check(busy.is_err(), "Mutex::try_lock while held");
    // Only a poisoned lock has a guard to hand over; the call must link
    // all the same.
    if (busy.is_err() && failures < 0)
      (void)std::move(busy).unwrap_err().into_poisoned();
  }
  velk::std::sync::RwLock<int> rw(1);
  {
    // The read guard has a block of its own: were it still alive at write() below, this thread
    // would be waiting for itself.
    auto r = rw.read().unwrap();
    check(*r == 1, "RwLock::read");
  }
  {
    auto w = rw.write().unwrap();
    *w = 2;
  }
  velk::std::sync::Condvar cv;
  // Nobody waits on the condition variable, so these two calls have no effect to check; they are
  // here to be linked.
  cv.notify_one();
  cv.notify_all();
  velk::std::sync::Once once;
  int runs = 0;
  once.call_once([&] { ++runs; });
  // The first call has completed, so this closure must not run and the count stays at 1.
  once.call_once([&] { ++runs; });
  check(runs == 1, "Once::call_once");
  // With a count of one, the single wait completes the group at once and is its leader; a larger
  // count would block this one-threaded program.
  velk::std::sync::Barrier barrier(1);
  check(barrier.wait().is_leader(), "Barrier::wait");
  velk::std::sync::ReentrantLock<int> rl(3);
  {
    auto outer = rl.lock();
    // The same thread locks again while `outer` is alive; a lock that is not reentrant would
    // deadlock here.
    auto inner = rl.lock();
    check(*inner == 3, "ReentrantLock::lock");
  }
}

void time_and_threads() {
  velk::std::time::Instant start = velk::std::time::Instant::now();
  // Zero is the lower bound because two readings of the clock may be equal.
  check(start.elapsed() >= velk::core::time::Duration::from_secs(0),
        "Instant::elapsed");
  check(velk::core::time::Duration::from_secs_f64(1.5) ==
            velk::core::time::Duration::from_millis(1500),
        "Duration::from_secs_f64");
  velk::std::thread::Thread me = velk::std::thread::current::current();
  check(me.name().is_some(), "Thread::name");
  // The order matters: unpark leaves a token that park consumes, so park returns without blocking.
  // The other way round, the thread would sleep with no one to wake it.
  me.unpark();
  me.park();
}

void errors() {
  velk::std::io::Error e(velk::std::io::ErrorKind::NotFound, "gone");
  check(e.kind() == velk::std::io::ErrorKind::NotFound, "io::Error::kind");
  check(same(velk::format<"{}">(e).as_str(), "gone"), "io::Error Display");
}

// The destructor makes the type non-trivial to destroy, so its thread-local slot has to deal with
// destruction at thread exit.
struct Counted {
  int n = 1;
  ~Counted() { n = 0; }
};
// constinit makes the compiler reject the slot if it would need initialisation at run time.
constinit thread_local velk::std::sys::thread_local_::native::EagerStorage<
    Counted>
    SLOT;

// Shared by the global ANSWER and the local LazyCell in more_cells; both take its address and call
// it when forced.
int make_answer() { return 42; }
velk::std::sync::LazyLock<int> ANSWER(&make_answer);

void more_cells() {
  velk::core::cell::OnceCell<int> once;
  check(once.get_or_init([] { return 5; }) == 5, "OnceCell::get_or_init");
  // get_or_init has already filled the cell with 5, so a further set must be refused.
  check(once.set(6).is_err(), "OnceCell::set on a full cell");
  velk::core::cell::LazyCell<int> lazy(&make_answer);
  check(lazy.force() == 42, "LazyCell::force");
  check(ANSWER.force() == 42, "LazyLock::force");
  check(SLOT.with().n == 1, "EagerStorage::with");
  check(SLOT.try_with().is_ok(), "EagerStorage::try_with");
}

void more_values() {
  auto layout = velk::alloc::alloc::Layout::from_size_align(24, 8);
  check(layout.is_ok(), "Layout::from_size_align");
  // An alignment has to be a power of two, which 3 is not.
  auto bad = velk::alloc::alloc::Layout::from_size_align(3, 3);
  check(bad.is_err(), "Layout::from_size_align of a bad alignment");
  // The guard keeps a failed check above a counted failure; unwrap_err on a success would panic
  // and end the run.
  if (bad.is_err())
    check(same(velk::format<"{}">(std::move(bad).unwrap_err()).as_str(),
               "invalid parameters to Layout::from_size_align"),
          "LayoutError Display");

  velk::Vec<velk::u8> bytes;
  bytes.push(1);
  bytes.push(2);
  check(bytes[1] == 2, "Vec indexing");
  velk::Box<velk::u8[]> boxed =
      velk::Box<velk::u8[]>::from_vec(std::move(bytes));
  check(boxed.len() == 2, "Box::from_vec");

  // The digits are written into this buffer, so it has to outlive the text that format_into
  // returns.
  velk::core::fmt::num::NumBuffer buf;
  check(same(velk::core::fmt::num::format_into(velk::u64{1234}, buf), "1234"),
        "format_into");

  using velk::core::time::Duration;
  check(Duration::from_secs(2).mul_f64(0.5) == Duration::from_secs(1),
        "Duration::mul_f64");
  check(Duration::from_secs(1).checked_add(Duration::from_secs(1)).is_some(),
        "Duration::checked_add");
  velk::std::time::Instant later =
      velk::std::time::Instant::now() + Duration::from_millis(1);
  // Taking the millisecond off again gives the earlier reading, and a monotonic clock cannot read
  // less than that now.
  check(later - Duration::from_millis(1) <= velk::std::time::Instant::now(),
        "Instant arithmetic");
  // Succeeds as long as the system clock is not set before 1970.
  check(velk::std::time::SystemTime::now()
            .duration_since(velk::std::time::UNIX_EPOCH)
            .is_ok(),
        "SystemTime::duration_since");

  // No operation has been selected on a new context, so it must start out as WAITING.
  velk::std::sync::mpmc::context::Context cx =
      velk::std::sync::mpmc::context::Context::new_();
  check(cx.selected() == velk::std::sync::mpmc::context::WAITING,
        "Context::new_");
  check(same(velk::format<"{}">(velk::std::sync::mpmc::RecvError{}).as_str(),
             "receiving on a closed channel"),
        "RecvError Display");

  velk::std::io::Error owned(velk::std::io::ErrorKind::InvalidInput,
                             velk::String::from("owned"));
  // Display gives the message alone, without the kind; the kind is printed separately through its
  // Debug form.
  check(same(velk::format<"{}: {:?}">(owned, owned.kind()).as_str(),
             "owned: InvalidInput"),
        "io::Error from a String");
}

// The groups run in sequence on one thread and share only the failure count, which is read once
// all of them are done.
int program() {
  options_and_results();
  containers();
  formatting();
  cells_and_locks();
  time_and_threads();
  errors();
  more_cells();
  more_values();
  return failures == 0 ? 0 : 1;
}

} // namespace

VELK_MAIN(program)
