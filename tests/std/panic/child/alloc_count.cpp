// Raises a panic and catches it with catch_unwind under a program-defined
// heap that records every call: the log shows the payload's block, the
// exception object's block and both freed.
#include "std/src/panic/catch_unwind.h"
#include "tests/support/child_note.h"
#include "tests/support/raise_payload.h"
#include "tests/support/recording_allocator.h"

namespace {

namespace ra = velk_test::recording_allocator;
using velk::alloc::boxed::BoxAny;

struct Payload {
  unsigned long words[3];
};

void raise_and_catch() {
  const long live_before = ra::live_blocks;
  auto r = velk::std::panic::catch_unwind([] {
    velk_test::raise_uncounted(BoxAny::make<Payload>(Payload{{1, 2, 3}}));
  });
  // The payload block is still owned by the result: drop it with recording
  // off, so that the log ends with the catch.
  ra::recording = false;
  if (!r.is_err() || ra::live_blocks - live_before != 1)
    velk_test::note("the payload was not handed over\n");
}

constexpr ra::Scenario SCENARIOS[] = {{"raise_and_catch", raise_and_catch}};

} // namespace

int main(int argc, char **argv) {
  return ra::run_scenario(argc, argv, SCENARIOS);
}
