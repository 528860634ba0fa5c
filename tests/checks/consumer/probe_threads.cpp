// A program outside the tree that spawns threads, named and scoped, and
// joins their results, through the umbrella headers alone;
// tools/check_install.sh compares its output.
#include "velk/format.h"
#include "velk/print.h"
#include "velk/process.h"
#include "velk/sync.h"
#include "velk/thread.h"
#include "velk/vec.h"

#include <utility>

namespace {

constexpr velk::u64 THREADS = 8;

// Adds 1 through n inclusive, so 0 gives 0 and 1000 gives 500500.
velk::u64 sum_to(velk::u64 n) {
  velk::u64 sum = 0;
  for (velk::u64 i = 1; i <= n; ++i)
    sum += i;
  return sum;
}

int probe_main() {
  using velk::std::thread::JoinHandle;
  velk::Vec<JoinHandle<velk::u64>> handles;
  // t is captured by value because the loop changes it while earlier threads may still be running.
  for (velk::u64 t = 0; t < THREADS; ++t)
    handles.push(
        velk::std::thread::spawn([t] { return sum_to(1000 * (t + 1)); }));
  velk::u64 total = 0;
  // Joining in spawn order keeps the printed lines in the same order however the threads finish;
  // the total is 102018000.
  for (velk::usize t = 0; t < handles.len(); ++t) {
    velk::u64 got = std::move(handles[t]).join().unwrap();
    velk::println<"thread {}: {}">(t, got);
    total += got;
  }
  velk::println<"total: {}">(total);

  auto named = velk::std::thread::Builder()
                   .name(velk::String::from("worker"))
                   .spawn([] {
                     // The name is read on the spawned thread itself and handed back through join
                     // as formatted text.
                     return velk::format<"{}">(
                         velk::std::thread::current::current().name().unwrap());
                   })
                   .unwrap();
  velk::println<"named: {}">(std::move(named).join().unwrap());

  velk::std::sync::Mutex<velk::u64> counter(0);
  velk::u64 halves[2] = {0, 0};
  // The threads borrow these locals, and the reads below rely on scope returning only after both
  // have ended.
  velk::std::thread::scope([&](const velk::std::thread::Scope &s) {
    for (int h = 0; h < 2; ++h)
      s.spawn([&, h] {
        // Each thread writes its own element, 5050 and 20100, so only the shared counter needs the
        // lock.
        halves[h] = sum_to(100 * (h + 1));
        *counter.lock().unwrap() += 1;
      });
  });
  velk::println<"scoped: {} {} after {} threads">(halves[0], halves[1],
                                                  *counter.lock().unwrap());
  return 0;
}

} // namespace

VELK_MAIN(probe_main)
