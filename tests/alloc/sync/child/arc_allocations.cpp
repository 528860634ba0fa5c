// Runs one shared-pointer scenario given by argv[1] under a recording
// allocator and prints the calls that reached it.

#include "alloc/src/sync/arc.h"
#include "tests/support/recording_allocator.h"

namespace ra = velk_test::recording_allocator;

namespace {

struct alignas(32) Wide {
  unsigned char bytes[32];
};

void word() {
  velk::Arc<velk::u64> a = velk::Arc<velk::u64>::make(9u);
  velk::Arc<velk::u64> b = a.clone();
  velk::Arc<velk::u64> c = b.clone();
}

void wide() {
  velk::Arc<Wide> a = velk::Arc<Wide>::make();
  velk::Arc<Wide> b = a.clone();
}

void raw() {
  velk::Arc<velk::u64> a = velk::Arc<velk::u64>::make(1u);
  const velk::u64 *p = a.clone().into_raw();
  velk::Arc<velk::u64>::increment_strong_count(p);
  velk::Arc<velk::u64> b = velk::Arc<velk::u64>::from_raw(p);
  velk::Arc<velk::u64> c = velk::Arc<velk::u64>::from_raw(p);
}

constexpr ra::Scenario SCENARIOS[] = {
    {"word", word},
    {"wide", wide},
    {"raw", raw},
};

} // namespace

int main(int argc, char **argv) {
  return ra::run_scenario(argc, argv, SCENARIOS);
}
