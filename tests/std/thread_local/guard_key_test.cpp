// Tests of the guard key: its creation and publication (with key operations
// that hand out the keys a C library gives only rarely), the race between
// two creating threads, and running out of keys for real.
#include "core/src/sync/atomic.h"
#include "std/src/sys/thread_local/guard/key.h"

#include <atomic>
#include <csignal>
#include <cstddef>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/death_test.h"

namespace {

namespace key = velk::std::sys::thread_local_::guard::key;
using key::detail::KeyOps;

// A scripted C library: hands out the keys of `script` in order (-1 meaning
// "no key left") and records every key deleted.
struct FakeKeys {
  std::vector<long> script;
  std::size_t next = 0;
  std::vector<std::size_t> deleted;
};
FakeKeys *fake = nullptr;

bool fake_create(std::size_t *out) {
  long k = fake->script.at(fake->next++);
  if (k < 0)
    return false;
  *out = static_cast<std::size_t>(k);
  return true;
}
void fake_destroy(std::size_t k) { fake->deleted.push_back(k); }
constexpr KeyOps FAKE_OPS = {&fake_create, &fake_destroy};

struct CreateCase {
  const char *name;
  std::size_t published_before; // KEY_SENTVAL: none yet
  std::vector<long> script;
  std::size_t expected_key;
  std::vector<std::size_t> expected_deleted;
};

const CreateCase CREATE_CASES[] = {
    {"first key is kept", 0, {5}, 5, {}},
    // Key 0 cannot be stored: it is deleted once its replacement exists.
    {"zero key is replaced", 0, {0, 7}, 7, {0}},
    {"lost race deletes own key", 9, {5}, 9, {5}},
    {"zero key then lost race", 9, {0, 3}, 9, {0, 3}},
};

TEST(GuardKey, CreatesAndPublishesOneKey) {
  for (const CreateCase &c : CREATE_CASES) {
    SCOPED_TRACE(c.name);
    FakeKeys keys{c.script, 0, {}};
    fake = &keys;
    velk::Atomic<std::size_t> slot{c.published_before};
    EXPECT_EQ(key::detail::create_key(slot, FAKE_OPS), c.expected_key);
    EXPECT_EQ(slot.load(velk::atomic::SeqCst), c.expected_key);
    EXPECT_EQ(keys.deleted, c.expected_deleted);
    EXPECT_EQ(keys.next, c.script.size());
    fake = nullptr;
  }
}

struct FatalCase {
  const char *name;
  std::vector<long> script;
  const char *message;
};

const FatalCase FATAL_CASES[] = {
    {"no key at all", {-1}, "out of TLS keys"},
    {"no replacement for the zero key", {0, -1}, "out of TLS keys"},
    {"zero key twice", {0, 0}, "assertion failed: key as usize != KEY_SENTVAL"},
};

void create_from_script(const std::vector<long> &script) {
  FakeKeys keys;
  keys.script = script;
  fake = &keys;
  velk::Atomic<std::size_t> slot{0};
  (void)key::detail::create_key(slot, FAKE_OPS);
}

TEST(GuardKey, KeyCreationFailuresAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const FatalCase &c : FATAL_CASES) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(create_from_script(c.script), testing::KilledBySignal(SIGABRT),
                std::string("^fatal runtime error: ") + c.message +
                    ", aborting\n" + velk_test::stderr_end());
  }
}

// Both threads have created their key before either publishes: one key wins
// and is used by both, the other is deleted.
std::atomic<int> created{0};
std::atomic<std::size_t> next_key{100};
std::mutex deleted_mutex;
std::vector<std::size_t> race_deleted;

bool racing_create(std::size_t *out) {
  *out = next_key.fetch_add(1);
  created.fetch_add(1);
  while (created.load() < 2) {
  }
  return true;
}
void racing_destroy(std::size_t k) {
  std::lock_guard<std::mutex> lock(deleted_mutex);
  race_deleted.push_back(k);
}

TEST(GuardKey, TwoCreatingThreadsLeaveOneKeyAndDeleteTheOther) {
  constexpr KeyOps ops = {&racing_create, &racing_destroy};
  velk::Atomic<std::size_t> slot{0};
  std::size_t got[2] = {0, 0};
  std::thread a([&] { got[0] = key::detail::create_key(slot, ops); });
  std::thread b([&] { got[1] = key::detail::create_key(slot, ops); });
  a.join();
  b.join();
  EXPECT_EQ(got[0], got[1]);
  EXPECT_EQ(slot.load(velk::atomic::SeqCst), got[0]);
  ASSERT_EQ(race_deleted.size(), 1u);
  EXPECT_NE(race_deleted[0], got[0]);
  EXPECT_TRUE(race_deleted[0] == 100 || race_deleted[0] == 101);
}

// With every POSIX key taken, the first `enable` of a process has nothing
// to create its key from.
TEST(GuardKey, EnableWithoutAnyKeyLeftIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (key::detail::KEY.load(velk::atomic::SeqCst) !=
            key::detail::KEY_SENTVAL)
          _exit(3);
        pthread_key_t k;
        while (pthread_key_create(&k, nullptr) == 0) {
        }
        key::enable();
      },
      testing::KilledBySignal(SIGABRT),
      "^fatal runtime error: out of TLS keys, aborting\n" +
          velk_test::stderr_end());
}

TEST(GuardKey, EnablePublishesANonZeroKeyOnce) {
  key::enable();
  std::size_t first = key::detail::KEY.load(velk::atomic::SeqCst);
  EXPECT_NE(first, key::detail::KEY_SENTVAL);
  std::thread([] { key::enable(); }).join();
  EXPECT_EQ(key::detail::KEY.load(velk::atomic::SeqCst), first);
  EXPECT_EQ(pthread_getspecific(static_cast<pthread_key_t>(first)),
            reinterpret_cast<void *>(1));
}

} // namespace
