// Tests of starting and joining threads: results and panic payloads through
// join, the child's handle and kernel name, ids, detaching, and thread-local
// teardown before join returns.
#include "std/src/thread/builder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/std/sync/eventually.h"

#include "alloc/src/string.h"
#include "std/src/io/stdio/capture.h"
#include "std/src/panicking/payloads.h"
#include "std/src/sync/reentrant_lock.h"
#include "std/src/sys/thread_local/destructors/linux_like.h"
#include "std/src/thread/current.h"
#include "std/src/thread/current/id.h"
#include "std/src/thread/functions.h"
#include "std/src/thread/panicking.h"
#include "std/src/thread/spawnhook.h"

namespace {

using velk::String;
using velk::Unit;
using velk::alloc::boxed::BoxAny;
using velk::std::thread::Builder;
using velk::std::thread::JoinHandle;
using velk::std::thread::Thread;
namespace thread = velk::std::thread;
namespace current = velk::std::thread::current;

// Copies the text by pointer and length, because a Str carries its own length and need not end in
// a NUL.
std::string text_of(const BoxAny &payload) {
  velk::Str s = velk::std::panicking::payload_as_str(payload.as_ref());
  return std::string(s.as_ptr(), s.len());
}

std::string name_of(const Thread &t) {
  velk::Option<velk::Str> n = t.name();
  return n.is_none() ? std::string("<none>")
                     : std::string(n->as_ptr(), n->len());
}

// Consumes the handle: whatever a test needs from it, such as its id or a clone of its Thread, has
// to be read before this call. T is deduced from the handle, and a panic comes back as the boxed
// payload in the error.
template <class T> velk::Result<T, BoxAny> join(JoinHandle<T> &&h) {
  return static_cast<JoinHandle<T> &&>(h).join();
}

int forty_two() { return 42; }

TEST(Spawn, JoinReturnsTheValue) {
  // A plain function, passed by reference, is a callable like any other.
  auto f = thread::spawn(forty_two);
  velk::Result<int, BoxAny> rf = join(std::move(f));
  ASSERT_TRUE(rf.is_ok());
  EXPECT_EQ(rf.value_ref(), 42);

  auto h = thread::spawn([] { return 6 * 7; });
  // The cast names JoinHandle<int>, so this line also pins the result type that spawn deduced from
  // the body.
  velk::Result<int, BoxAny> r = join(static_cast<JoinHandle<int> &&>(h));
  ASSERT_TRUE(r.is_ok());
  EXPECT_EQ(r.value_ref(), 42);

  // A move-only value crosses the thread boundary intact.
  auto s = thread::spawn([] { return String::from("from the child"); });
  velk::Result<String, BoxAny> rs = join(static_cast<JoinHandle<String> &&>(s));
  ASSERT_TRUE(rs.is_ok());
  EXPECT_EQ(std::string(rs.value_ref().as_str().as_ptr(), rs.value_ref().len()),
            "from the child");
}

TEST(Spawn, JoinReturnsThePanicPayloadAndTheParentGoesOn) {
  auto h = thread::spawn(
      []() -> int { velk::core::panicking::panic("child gave up"); });
  // The body never returns a value, but its declared int still decides the type of the result that
  // join gives.
  velk::Result<int, BoxAny> r = join(static_cast<JoinHandle<int> &&>(h));
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(text_of(r.error_ref()), "child gave up");
  // The parent is not panicking, and can start and join again.
  EXPECT_FALSE(thread::panicking());
  auto again = thread::spawn([] { return 1; });
  EXPECT_TRUE(join(static_cast<JoinHandle<int> &&>(again)).is_ok());
}

TEST(Spawn, ChildSeesItsOwnHandleWithTheBuildersName) {
  // What the child saw, as plain values. The record's address is kept only to be compared, never
  // followed, so it does not matter that the child has exited by then.
  struct Seen {
    std::string name;
    std::uint64_t id;
    const void *record;
  };
  auto spawned = Builder().name(String::from("worker-7")).spawn([] {
    Thread me = current::current();
    return Seen{name_of(me), me.id().as_u64(), me.as_ptr()};
  });
  ASSERT_TRUE(spawned.is_ok());
  JoinHandle<Seen> h = std::move(spawned).take_value();
  // Id and address are read before the join, which consumes the handle. The parent still holds the
  // record here, so its memory cannot have been reused for another one.
  const std::uint64_t id = h.thread().id().as_u64();
  const void *record = h.thread().as_ptr();
  EXPECT_EQ(name_of(h.thread()), "worker-7");
  velk::Result<Seen, BoxAny> r = join(static_cast<JoinHandle<Seen> &&>(h));
  ASSERT_TRUE(r.is_ok());
  EXPECT_EQ(r.value_ref().name, "worker-7");
  EXPECT_EQ(r.value_ref().id, id);
  // One shared record, not a copy with the same id.
  EXPECT_EQ(r.value_ref().record, record);

  auto unnamed = thread::spawn([] { return name_of(current::current()); });
  velk::Result<std::string, BoxAny> u =
      join(static_cast<JoinHandle<std::string> &&>(unnamed));
  ASSERT_TRUE(u.is_ok());
  EXPECT_EQ(u.value_ref(), "<none>");
}

// Has to run on the thread whose name is wanted, since the path is built from the caller's own
// kernel id. If the file cannot be read the result is empty, which matches none of the expected
// names. The longest path is 16 + 20 + 5 characters and a NUL, 42 bytes, so the buffer of 64 is
// enough.
std::string kernel_name_of_calling_thread() {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/task/%llu/comm",
                static_cast<unsigned long long>(current::current_os_id()));
  std::ifstream in(path);
  std::string name;
  // The kernel ends the name with a newline, which getline drops.
  std::getline(in, name);
  return name;
}

// Linux keeps 16 bytes for a thread's name, the last one a NUL, so 15 remain. The cut counts bytes
// and not characters: in the last case bytes 0 to 13 are "fourteen-bytes" and byte 14 is the first
// half of the two-byte letter, which stays without its second half. The body itself reads the
// name, so it must be set before the body runs.
TEST(Spawn, KernelNameIsTheFirstFifteenBytes) {
  struct Case {
    const char *name;
    const char *kernel;
  };
  const Case cases[] = {
      {"short", "short"},
      {"exactly-15-byte", "exactly-15-byte"},
      {"a-23-byte-thread-name-x", "a-23-byte-threa"},
      // Cut inside the two-byte "ä" that starts at byte 14.
      {"fourteen-bytes\xC3\xA4-more", "fourteen-bytes\xC3"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto spawned =
        Builder()
            .name(String::from(velk::Str(c.name, std::strlen(c.name))))
            .spawn([] { return kernel_name_of_calling_thread(); });
    ASSERT_TRUE(spawned.is_ok());
    auto r = std::move(spawned).take_value();
    velk::Result<std::string, BoxAny> seen =
        join(static_cast<JoinHandle<std::string> &&>(r));
    ASSERT_TRUE(seen.is_ok());
    EXPECT_EQ(seen.value_ref(), c.kernel);
  }
}

TEST(Spawn, IdsOfThreadsStartedAtOnceStrictlyIncrease) {
  constexpr int N = 16;
  std::vector<JoinHandle<std::uint64_t>> handles;
  // The children hold this flag by reference, so it must outlive them. It stays false until all N
  // are started, which lets them ask for their ids in any order.
  std::atomic<bool> go{false};
  // The children ask for their ids all at once; the parent's handles were
  // issued in start order.
  for (int i = 0; i < N; ++i)
    handles.push_back(thread::spawn([&go] {
      while (!go.load())
        thread::yield_now();
      return current::current().id().as_u64();
    }));
  go.store(true);
  // Starting from 0 makes the first comparison check that the first id is not 0.
  std::uint64_t previous = 0;
  for (JoinHandle<std::uint64_t> &h : handles) {
    const std::uint64_t issued = h.thread().id().as_u64();
    EXPECT_GT(issued, previous);
    previous = issued;
    velk::Result<std::uint64_t, BoxAny> seen =
        join(static_cast<JoinHandle<std::uint64_t> &&>(h));
    ASSERT_TRUE(seen.is_ok());
    // The child reports the id issued with its handle, whatever order the children woke in. An id
    // drawn on first use inside the child would differ here.
    EXPECT_EQ(seen.value_ref(), issued);
  }
}

// Six threads start eight children each, so 48 ids are drawn in competition. Ids of one spawner
// must rise, while those of different spawners may interleave in any way; across all of them only
// uniqueness is required.
TEST(Spawn, IdsAreUniqueWhenManyThreadsSpawnAtOnce) {
  constexpr int SPAWNERS = 6;
  constexpr int EACH = 8;
  std::atomic<bool> go{false};
  std::vector<JoinHandle<std::vector<std::uint64_t>>> spawners;
  for (int s = 0; s < SPAWNERS; ++s)
    spawners.push_back(thread::spawn([&go] {
      while (!go.load())
        thread::yield_now();
      std::vector<std::uint64_t> ids;
      for (int i = 0; i < EACH; ++i) {
        auto child = thread::spawn([] {});
        ids.push_back(child.thread().id().as_u64());
        // EXPECT and not ASSERT: the bare return inside ASSERT does not compile in a lambda that
        // returns a vector.
        EXPECT_TRUE(std::move(child).join().is_ok());
      }
      return ids;
    }));
  go.store(true);
  std::vector<std::uint64_t> all;
  for (auto &h : spawners) {
    auto r = join(std::move(h));
    ASSERT_TRUE(r.is_ok());
    const std::vector<std::uint64_t> &ids = r.value_ref();
    // In the order one thread issued them: strictly increasing.
    for (std::size_t i = 1; i < ids.size(); ++i)
      EXPECT_LT(ids[i - 1], ids[i]);
    all.insert(all.end(), ids.begin(), ids.end());
  }
  // Sorting puts equal ids side by side, where adjacent_find sees them: 5, 6, 8 from one spawner
  // and 7, 8 from another become 5, 6, 7, 8, 8.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_EQ(all.size(), std::size_t{SPAWNERS * EACH});
}

TEST(Spawn, ThreadLocalDestructorsRunBeforeJoinReturns) {
  // Both variables are static so that lambdas without captures can name them. The marker only
  // supplies an address to register; the callback ignores its argument.
  static std::atomic<int> destroyed{0};
  static thread_local int marker = 0;
  auto h = thread::spawn([] {
    velk::std::sys::thread_local_::destructors::linux_like::register_(
        &marker, [](void *) {
          // Slow enough that a join that did not wait would see 0.
          thread::sleep(velk::core::time::Duration::from_millis(20));
          destroyed.fetch_add(1);
        });
  });
  // A body that returns nothing gives a JoinHandle<Unit>.
  EXPECT_TRUE(join(static_cast<JoinHandle<Unit> &&>(h)).is_ok());
  EXPECT_EQ(destroyed.load(), 1);
}

TEST(Spawn, ChildHandleIsReleasedWhenTheChildExits) {
  std::optional<Thread> mine;
  {
    auto h = thread::spawn([] { return 0; });
    // Cloned before the join consumes the handle. This clone is the one owner meant to be left at
    // the end.
    mine.emplace(h.thread().clone());
    EXPECT_TRUE(join(std::move(h)).is_ok());
  }
  // The join handle is gone, and so is the child's registry slot: the
  // thread's exit released it.
  EXPECT_EQ(mine->strong_count(), 1u);
}

TEST(Spawn, DetachedThreadOutlivesItsHandle) {
  // The steps of the handshake: 0 while the handle exists, 1 once it is dropped, 2 when the
  // detached child has gone on running after that.
  std::atomic<int> stage{0};
  Thread parent = current::current();
  {
    // The child's last use of stage is the store of 2, which the test waits for before stage goes
    // away. The unpark may come after the test has returned, so the child owns its clone of the
    // parent's handle.
    auto h = thread::spawn([&stage, p = parent.clone()] {
      while (stage.load() == 0)
        thread::park_timeout(velk::core::time::Duration::from_millis(5));
      stage.store(2);
      p.unpark();
    });
    // Certain and not a matter of timing: the child cannot leave its loop while stage is 0.
    EXPECT_FALSE(h.is_finished());
  } // dropped: detached, still running
  stage.store(1);
  EXPECT_TRUE(velk_test::eventually([&] {
    // A park may end by timeout or without any unpark, so the answer comes from stage and not from
    // having woken.
    thread::park_timeout(velk::core::time::Duration::from_millis(5));
    return stage.load() == 2;
  }));
}

TEST(Spawn, IsFinishedOnceTheResultIsStored) {
  std::atomic<bool> release{false};
  auto h = thread::spawn([&release] {
    while (!release.load())
      thread::yield_now();
  });
  EXPECT_FALSE(h.is_finished());
  release.store(true);
  // The child needs some time to finish after the release, so the answer is polled for. Asking
  // does not use up the result, and the join below still gets it.
  EXPECT_TRUE(velk_test::eventually([&] { return h.is_finished(); }));
  EXPECT_TRUE(join(static_cast<JoinHandle<Unit> &&>(h)).is_ok());
}

TEST(Spawn, AnIdTakenByAReentrantLockIsTheIdOfTheHandle) {
  // The lock asks only for the thread's id, before anything asks for the
  // handle; the id must be the one the parent issued with the handle.
  static velk::std::sync::ReentrantLock<int> lock(0);
  auto h = thread::spawn([] {
    { auto guard = lock.lock(); }
    // Read before current() is called, so it is the id the thread had before this body asked for
    // its handle. Were there none, unwrap would panic and the join below would give an error.
    const std::uint64_t taken = current::id::get().unwrap().as_u64();
    return std::pair<std::uint64_t, std::uint64_t>(
        taken, current::current().id().as_u64());
  });
  const std::uint64_t issued = h.thread().id().as_u64();
  auto r = join(std::move(h));
  ASSERT_TRUE(r.is_ok());
  EXPECT_EQ(r.value_ref().first, issued);
  EXPECT_EQ(r.value_ref().second, issued);
}

TEST(Spawn, AbsurdStackSizeIsAnErrorNotACrash) {
  std::atomic<int> runs{0};
  auto r = Builder().stack_size(SIZE_MAX).spawn([&runs] { runs.fetch_add(1); });
  // No stack that size exists; which call refuses it is the C library's
  // business, as long as it is refused.
  EXPECT_TRUE(r.is_err());
  // The refused start must drop the body without running it, so the final count of 1 belongs to
  // the second start alone.
  EXPECT_EQ(runs.load(), 0);
  // A zero size is raised to the minimum and works.
  auto z = Builder().stack_size(0).spawn([&runs] { runs.fetch_add(1); });
  ASSERT_TRUE(z.is_ok());
  EXPECT_TRUE(std::move(z).take_value().join().is_ok());
  EXPECT_EQ(runs.load(), 1);
}

// The calling thread's capture, put back at once: a look that leaves the
// slot as it was.
velk::Option<velk::std::io::stdio::LocalStream> peek_capture() {
  namespace stdio = velk::std::io::stdio;
  // The slot is read by swapping None in, so it is empty until the capture is put back. Nothing
  // that writes output belongs between the two calls.
  velk::Option<stdio::LocalStream> c = stdio::set_output_capture(velk::None);
  velk::Option<stdio::LocalStream> copy;
  // Cloned before the original is moved back. The clone shares the same buffer, so a caller can
  // compare it by identity.
  if (c.is_some())
    copy = velk::Some((*c).clone());
  (void)stdio::set_output_capture(std::move(c));
  return copy;
}

std::string captured_text(const velk::std::io::stdio::LocalStream &sink) {
  velk::Vec<velk::u8> bytes = sink->take();
  return std::string(reinterpret_cast<const char *>(bytes.as_ptr()),
                     bytes.len());
}

TEST(Spawn, ChildrenAndGrandchildrenInheritTheOutputCapture) {
  namespace stdio = velk::std::io::stdio;
  // The capture is installed on a thread started for this test, which leaves the slot of the
  // thread running gtest alone.
  stdio::LocalStream sink = stdio::new_capture();
  auto outer = Builder().no_hooks().spawn([&sink] {
    (void)stdio::set_output_capture(velk::Some(sink.clone()));
    // Started after the capture is set, since inheriting happens at the start. Neither this body
    // nor the one inside it captures the sink, so their reports can reach it only by inheritance.
    auto child = Builder().name(String::from("cap-child")).spawn([] {
      auto grandchild =
          Builder().name(String::from("cap-grandchild")).spawn([] {
            velk::core::panicking::panic("grandchild report");
          });
      EXPECT_TRUE(std::move(grandchild).take_value().join().is_err());
      velk::core::panicking::panic("child report");
    });
    EXPECT_TRUE(std::move(child).take_value().join().is_err());
  });
  ASSERT_TRUE(outer.is_ok());
  EXPECT_TRUE(std::move(outer).take_value().join().is_ok());
  // Every thread that writes to the sink has been joined by now, each by the one that started it,
  // so the text is complete.
  const std::string text = captured_text(sink);
  EXPECT_NE(text.find("thread 'cap-grandchild' ("), std::string::npos) << text;
  EXPECT_NE(text.find("grandchild report\n"), std::string::npos) << text;
  EXPECT_NE(text.find("thread 'cap-child' ("), std::string::npos) << text;
  EXPECT_NE(text.find("child report\n"), std::string::npos) << text;
}

// Thread creation that the platform refuses.
int refuse_create(velk::usize *, const void *, void *(*)(void *), void *) {
  // Like pthread_create, it reports failure by returning the error number, not through errno. The
  // thread id behind the first pointer stays unwritten.
  return EAGAIN;
}

TEST(Spawn, FailedStartReturnsTheErrorAndChangesNothing) {
  namespace stdio = velk::std::io::stdio;
  namespace native = velk::std::sys::thread::posix;
  // Keeps the real stack size call, so that the start fails at creation itself. It is static
  // because OPS holds a bare pointer to it.
  static const native::detail::ThreadOps REFUSING = {
      native::detail::PTHREAD_OPS.set_stack_size, &refuse_create};
  stdio::LocalStream sink = stdio::new_capture();
  auto outer = Builder().no_hooks().spawn([&sink] {
    // Plain ints are enough: the hook runs on this thread, and child_side is read only when no
    // child is running.
    int parent_side = 0, child_side = 0;
    thread::add_spawn_hook([&](const Thread &) {
      ++parent_side;
      return [&child_side] { ++child_side; };
    });
    (void)stdio::set_output_capture(velk::Some(sink.clone()));
    std::atomic<int> body_runs{0};
    {
      // OPS is shared by the whole process, so any thread started during the swap would be refused
      // too. The swap therefore spans a single spawn and is undone before the ASSERT, which
      // returns early when it fails.
      const native::detail::ThreadOps *saved =
          native::detail::OPS.exchange(&REFUSING, velk::atomic::SeqCst);
      auto failed = Builder().name(String::from("never")).spawn([&body_runs] {
        body_runs.fetch_add(1);
      });
      native::detail::OPS.store(saved, velk::atomic::SeqCst);
      ASSERT_TRUE(failed.is_err());
      EXPECT_EQ(failed.error_ref().raw_os_error(),
                velk::Option<int>(velk::Some(EAGAIN)));
    }
    // The hook ran in the parent; what it returned was dropped unrun.
    EXPECT_EQ(parent_side, 1);
    EXPECT_EQ(child_side, 0);
    EXPECT_EQ(body_runs.load(), 0);
    // Starting a child involves passing on this thread's capture. After the failure the slot must
    // still hold the very same buffer, not an empty slot or another buffer.
    velk::Option<stdio::LocalStream> still = peek_capture();
    ASSERT_TRUE(still.is_some());
    EXPECT_TRUE(velk::Arc<stdio::CaptureBuffer>::ptr_eq(*still, sink));
    // The list is whole: the next child runs the hook once more.
    auto next = thread::spawn([] {});
    EXPECT_TRUE(std::move(next).join().is_ok());
    // One call for the refused start and one for this child. Only the second start ran the
    // returned closure, so child_side is 1, and the join makes it safe to read.
    EXPECT_EQ(parent_side, 2);
    EXPECT_EQ(child_side, 1);
  });
  ASSERT_TRUE(outer.is_ok());
  EXPECT_TRUE(std::move(outer).take_value().join().is_ok());
}

} // namespace
