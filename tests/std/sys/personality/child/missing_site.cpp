// Raises a panic from under a frame whose call-site table does not cover
// its call (x86_64/frames.S, aarch64/frames.S): the search phase fails and
// velk_panic ends the process with the "failed to initiate panic" line.
#include "tests/support/child_note.h"
#include "tests/support/raise_payload.h"

extern "C" void velk_test_missing_site_frame(void (*fn)(void *), void *arg);

static void raise(void *) {
  velk_test::raise_uncounted(velk::alloc::boxed::BoxAny::make<int>(1));
}

int main() {
  velk_test_missing_site_frame(raise, nullptr);
  velk_test::note("velk_panic returned\n");
  return 0;
}
