// Tests of the waiting context of a channel operation: its record, the
// selection and packet words, the waiter's handle (also after its local
// data is gone) and waking the waiter through the context.
#include "std/src/sync/mpmc/context.h"

#include <atomic>
#include <cstddef>
#include <future>
#include <pthread.h>
#include <thread>

#include <gtest/gtest.h>

#include "tests/std/sync/eventually.h"

#include "std/src/sync/mpmc/waker.h"
#include "std/src/sys/thread_local/current_thread.h"
#include "std/src/thread/current.h"
#include "std/src/thread/current/id.h"

namespace {

using velk::alloc::sync::detail::ArcInner;
using velk::std::sync::mpmc::context::Context;
using velk::std::sync::mpmc::context::Inner;
using velk::std::sync::mpmc::context::WAITING;
namespace current = velk::std::thread::current;

// These offsets pin the record as four consecutive 8-byte slots, so reordering or resizing a field
// stops the build here.
static_assert(offsetof(Inner, select) == 0);
static_assert(offsetof(Inner, packet) == 8);
static_assert(offsetof(Inner, thread) == 16);
static_assert(offsetof(Inner, thread_id) == 24);

TEST(Context, NewContextWaitsForTheCallingThread) {
  // A new thread starts without a handle, which the count of three owners below depends on.
  std::thread([] {
    Context cx = Context::new_();
    // Steps back from the shared data to the allocation around it, where the two counts live.
    const ArcInner<Inner> *record = ArcInner<Inner>::from_data(cx.as_ptr());
    EXPECT_EQ(record->strong.load(velk::atomic::SeqCst), 1u);
    // No weak handle was made: the strong owners together hold this one.
    EXPECT_EQ(record->weak.load(velk::atomic::SeqCst), 1u);
    EXPECT_EQ(cx.selected(), WAITING);
    EXPECT_EQ(cx.packet(), nullptr);
    EXPECT_EQ(cx.thread_id(),
              velk::std::sync::mpmc::waker::current_thread_id());
    // The thread had no handle: the context made and installed it.
    velk::std::thread::Thread me = current::current();
    EXPECT_EQ(cx.thread().as_ptr(), me.as_ptr());
    EXPECT_EQ(me.strong_count(), 3u); // registry, context, me
  }).join();
}

TEST(Context, ContextsOfTwoThreadsDiffer) {
  Context here = Context::new_();
  std::promise<Context> there;
  std::future<Context> got = there.get_future();
  std::promise<void> exit;
  // Stays blocked on `exit` until the comparisons are done, so both threads are alive while their
  // ids and handles are compared.
  std::thread t([&] {
    there.set_value(Context::new_());
    exit.get_future().wait();
  });
  Context other = got.get();
  EXPECT_NE(other.thread_id(), here.thread_id());
  EXPECT_NE(other.thread().as_ptr(), here.thread().as_ptr());
  EXPECT_NE(other.thread().id(), here.thread().id());
  exit.set_value();
  t.join();
}

TEST(Context, FirstSelectionWins) {
  Context cx = Context::new_();
  Context shared = cx.clone();
  EXPECT_TRUE(cx.try_select(0x1000).is_ok());
  // The loser gets back the value that won, 0x1000, and not its own 0x2000; the clone works on the
  // same record.
  velk::Result<velk::Unit, velk::usize> second = shared.try_select(0x2000);
  ASSERT_TRUE(second.is_err());
  EXPECT_EQ(second.error_ref(), 0x1000u);
  EXPECT_EQ(shared.selected(), 0x1000u);
}

TEST(Context, PacketIsPublishedToEveryClone) {
  Context cx = Context::new_();
  Context shared = cx.clone();
  int message = 5;
  shared.store_packet(&message);
  EXPECT_EQ(cx.packet(), &message);
}

TEST(Context, SelectionAndPacketReachTheWaiter) {
  std::promise<Context> made;
  std::future<Context> got = made.get_future();
  std::atomic<int> received{0};
  std::thread waiter([&] {
    Context cx = Context::new_();
    made.set_value(cx.clone());
    // Rechecks the selection after each park, so a return from park without a selection only leads
    // to another round.
    while (cx.selected() == WAITING)
      current::current().park();
    // The selection is stored before the packet, so a waiter can see itself selected while the
    // packet is still null; it yields until the pointer arrives.
    while (cx.packet() == nullptr)
      std::this_thread::yield();
    received.store(*static_cast<int *>(cx.packet()));
  });
  Context cx = got.get();
  velk_test::settle();
  EXPECT_EQ(received.load(), 0);
  static int message = 17;
  ASSERT_TRUE(cx.try_select(1).is_ok());
  cx.store_packet(&message);
  // Comes after the selection: a waiter woken earlier could still read WAITING and park again with
  // no further wake to come.
  cx.unpark();
  EXPECT_TRUE(velk_test::eventually([&] { return received.load() == 17; }));
  waiter.join();
}

// A context made while the thread's local data is torn down gets a fresh
// unnamed handle with the thread's id and leaves the registry alone.
struct LateContext {
  pthread_key_t key;
  velk::u64 thread_id = 0;
  velk::u64 handle_id = 0;
  // The starting values of `named`, `owners` and `registry_untouched` are the opposite of what the
  // test expects, so a field that was never written fails its check.
  bool named = true;
  velk::usize owners = 0;
  bool registry_untouched = false;
  bool made = false;
};
// Written by the exiting thread in its key destructor and read by the test only after the join.
LateContext late;

// POSIX clears the key's value before calling this, so storing a non-null value again is what
// earns another call in a later round; the number of rounds is limited.
void make_late_context(void *value) {
  if (velk::std::sys::thread_local_::current_thread::get() !=
      current::DESTROYED) {
    // Ran before the library's own key destructor: come back next round.
    (void)pthread_setspecific(late.key, value);
    return;
  }
  Context cx = Context::new_();
  late.handle_id = cx.thread().id().as_u64();
  late.named = cx.thread().name().is_some();
  late.owners = cx.thread().strong_count();
  late.registry_untouched =
      velk::std::sys::thread_local_::current_thread::get() ==
      current::DESTROYED;
  // Set last, so true means that the other results were recorded.
  late.made = true;
}

TEST(Context, AfterLocalDataDestroyedUsesAnUnnamedHandle) {
  ASSERT_EQ(pthread_key_create(&late.key, &make_late_context), 0);
  std::thread([] {
    // Records the id while the thread still has its regular handle; the late context must report
    // the same one.
    late.thread_id = current::current().id().as_u64();
    // The value must be non-null or the key's destructor is not called, and static because it is
    // used after this lambda has returned.
    static int armed = 1;
    ASSERT_EQ(pthread_setspecific(late.key, &armed), 0);
  }).join();
  (void)pthread_key_delete(late.key);
  // The join returns after the key destructors have run, so a false here means that no context was
  // made.
  ASSERT_TRUE(late.made);
  EXPECT_EQ(late.handle_id, late.thread_id);
  EXPECT_FALSE(late.named);
  EXPECT_EQ(late.owners, 1u); // the context's alone
  EXPECT_TRUE(late.registry_untouched);
}

} // namespace
