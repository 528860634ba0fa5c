// The random source: requests of every size are filled, short and
// interrupted calls are resumed, unrecoverable errors panic with their
// text; the fallback paths are in fallback_test.cpp.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "std/src/random/default_source.h"
#include "std/src/sys/fault_injection/fault_injection.h"
#include "std/src/sys/random/posix/getrandom.h"
#include "tests/support/catch_panic.h"

namespace {

namespace fi = velk::std::sys::fault_injection;
namespace rnd = velk::std::sys::random::posix;
using velk::u8;

// Whether the last `n` bytes hold anything but zero: a request that stops
// early leaves its tail as it was.
bool tail_filled(const std::vector<u8> &b, size_t n) {
  for (size_t i = b.size() - n; i < b.size(); ++i)
    if (b[i] != 0)
      return true;
  return false;
}

TEST(Getrandom, FillsRequestsOfEverySize) {
  for (size_t len :
       {size_t{1}, size_t{16}, size_t{255}, size_t{4096}, size_t{1} << 20}) {
    SCOPED_TRACE(len);
    for (bool insecure : {false, true}) {
      // A one-byte request is zero once in 256: try a few times.
      bool ok = false;
      for (int attempt = 0; attempt < 8 && !ok; ++attempt) {
        std::vector<u8> b(len, 0);
        rnd::getrandom(b.data(), b.size(), insecure);
        ok = tail_filled(b, len < 64 ? len : 64);
      }
      EXPECT_TRUE(ok);
    }
  }
}

TEST(Getrandom, AnEmptyRequestMakesNoCall) {
  fi::reset_calls();
  u8 b = 0;
  rnd::getrandom(&b, 0, false);
  rnd::getrandom(&b, 0, true);
  velk::std::random::DefaultRandomSource().fill_bytes(velk::Slice<u8>(&b, 0));
  EXPECT_EQ(fi::calls(fi::Mechanism::Getrandom), 0u);
}

// A call that fills less than asked, or is interrupted, is resumed at the
// first unfilled byte.
TEST(Getrandom, ShortAndInterruptedCallsAreResumed) {
  for (fi::Fault f : {fi::Fault::Short, fi::Fault::Eintr}) {
    for (bool insecure : {false, true}) {
      std::vector<u8> b(4096, 0);
      fi::arm({fi::Call::Getrandom, 1, f});
      rnd::getrandom(b.data(), b.size(), insecure);
      EXPECT_TRUE(fi::disarm());
      EXPECT_TRUE(tail_filled(b, 64));
      EXPECT_TRUE(rnd::detail::state().getrandom_available);
    }
  }
}

TEST(Getrandom, AnUnrecoverableErrorPanics) {
  struct Case {
    fi::Fault fault;
    bool insecure;
  };
  std::vector<Case> cases = {{fi::Fault::Eio, false},
                             {fi::Fault::Eio, true},
                             // A blocking call never reports EAGAIN.
                             {fi::Fault::Eagain, false},
                             // Nor does EINVAL leave a blocking call.
                             {fi::Fault::Einval, false}};
  // EAGAIN under GRND_INSECURE is an error too (under GRND_NONBLOCK it
  // sends the request to the device).
  if (rnd::detail::state().grnd_insecure_available)
    cases.push_back({fi::Fault::Eagain, true});
  for (const Case &c : cases) {
    SCOPED_TRACE(fi::errno_of(c.fault));
    u8 b[8];
    fi::arm({fi::Call::Getrandom, 1, c.fault});
    std::optional<std::string> m = velk_test::panic_message(
        [&] { rnd::getrandom(b, sizeof b, c.insecure); });
    (void)fi::disarm();
    EXPECT_EQ(m, "failed to generate random data");
  }
  EXPECT_TRUE(rnd::detail::state().getrandom_available);
}

TEST(Getrandom, HashMapKeysAreOneInsecureRequestOf16Bytes) {
  // Under a short-count plan the first call fills 8 bytes: the second
  // fills the rest, so two calls are made, and none after the 16th byte.
  fi::reset_calls();
  fi::arm({fi::Call::Getrandom, 1, fi::Fault::Short});
  rnd::HashMapKeys a = rnd::hashmap_random_keys();
  EXPECT_TRUE(fi::disarm());
  unsigned long long n = fi::calls(fi::Mechanism::Getrandom);
  EXPECT_TRUE(n == 2 ||
              (n == 3 && !rnd::detail::state().grnd_insecure_available));
  rnd::HashMapKeys b = rnd::hashmap_random_keys();
  EXPECT_FALSE(a.k0 == b.k0 && a.k1 == b.k1);
  EXPECT_NE(a.k0, a.k1);
}

TEST(DefaultRandomSource, FillsTheWholeView) {
  std::vector<u8> b(100000, 0);
  velk::std::random::DefaultRandomSource().fill_bytes(
      velk::Slice<u8>(b.data(), b.size()));
  EXPECT_TRUE(tail_filled(b, 64));
}

} // namespace
