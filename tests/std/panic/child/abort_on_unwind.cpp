// Destructors that panic inside abort_on_unwind, one named case per
// scenario (argv[1]): while their thread unwinds from another panic, from a
// resumed payload, or from nothing; as a vector's element; and one that
// returns. Every scenario runs under a catch point, which a panic that
// unwinds normally would reach ("caught" on standard output).
#include "std/src/panic/abort_on_unwind.h"
#include "alloc/src/boxed/any.h"
#include "alloc/src/vec/vec.h"
#include "core/src/panicking.h"
#include "std/src/panic/catch_unwind.h"
#include "std/src/panic/resume_unwind.h"
#include "tests/support/child_note.h"
#include "tests/support/named_case.h"

namespace {

using velk_test::note;

// Panics with `message` from its destructor, or notes "dropped" when the
// message is null; a moved-from one does neither.
struct PanicsOnDrop {
  const char *message;
  bool owner = true;

  explicit PanicsOnDrop(const char *m) : message(m) {}
  PanicsOnDrop(PanicsOnDrop &&other) noexcept : message(other.message) {
    other.owner = false;
  }
  ~PanicsOnDrop() {
    if (!owner)
      return;
    velk::std::panic::abort_on_unwind([this] {
      if (message != nullptr)
        velk::core::panicking::panic(velk::Str(message));
      note("dropped\n");
    });
  }
};

void while_unwinding() {
  PanicsOnDrop second{"second"};
  velk::core::panicking::panic("first");
}

// The first panic prints nothing, so the report of the second one shows
// its backtrace style alone.
void while_resuming() {
  PanicsOnDrop second{"second"};
  velk::std::panic::resume_unwind(velk::alloc::boxed::BoxAny::make<int>(1));
}

void outside_unwinding() { PanicsOnDrop only{"only"}; }

void as_vector_element() {
  velk::Vec<PanicsOnDrop> elements;
  elements.push(PanicsOnDrop{nullptr});
  elements.push(PanicsOnDrop{"element"});
  velk::core::panicking::panic("first");
}

void returns() { PanicsOnDrop quiet{nullptr}; }

void run_caught(void (*scenario)()) {
  auto r = velk::std::panic::catch_unwind(scenario);
  if (r.is_err())
    note("caught\n");
}

constexpr velk_test::NamedCase CASES[] = {
    {"while_unwinding", [] { run_caught(&while_unwinding); }},
    {"while_resuming", [] { run_caught(&while_resuming); }},
    {"outside_unwinding", [] { run_caught(&outside_unwinding); }},
    {"as_vector_element", [] { run_caught(&as_vector_element); }},
    {"returns", [] { run_caught(&returns); }},
};

} // namespace

int main(int argc, char **argv) {
  return velk_test::run_named_case(argc, argv, CASES);
}
