// Exceptions that cross the line between Velk panics and C++ at a catch
// point, one named case per scenario (argv[1]); notes on standard output
// tell the test how far each got.
#include <unwind.h>

#include <cstdio>
#include <cstring>

#include "std/src/panic/catch_unwind.h"
#include "std/src/sys/panic_unwind/imp.h"
#include "tests/support/child_note.h"
#include "tests/support/named_case.h"
#include "tests/support/raise_payload.h"

namespace {

using velk::alloc::boxed::BoxAny;
using velk::std::panic::catch_unwind;
using velk_test::note;

// A payload value that says when it is dropped.
struct Noisy {
  int value;
  explicit Noisy(int v) : value(v) {}
  Noisy(const Noisy &) = delete;
  ~Noisy() { note("payload dropped\n"); }
};

struct Thrown {
  ~Thrown() { note("C++ exception destroyed\n"); }
};

void cxx_exception_at_catch_point() {
  (void)catch_unwind([] { throw Thrown{}; });
  note("returned\n");
}

void panic_caught_by_cxx_not_rethrown() {
  try {
    velk_test::raise_uncounted(BoxAny::make<Noisy>(5));
  } catch (...) {
    note("caught by C++\n");
  }
  note("returned\n");
}

// A payload whose drop panics in turn.
struct PanicsWhenDropped {
  ~PanicsWhenDropped() noexcept(false) {
    note("payload drop panics\n");
    velk_test::raise_uncounted(BoxAny::make<int>(2));
  }
};

// C++ deletes the panic at the end of its handler, and dropping the payload
// unwinds out of the deletion.
void payload_drop_panics_when_cxx_deletes() {
  try {
    velk_test::raise_uncounted(BoxAny::make<PanicsWhenDropped>());
  } catch (...) {
    note("caught by C++\n");
  }
  note("returned\n");
}

void panic_caught_by_cxx_and_rethrown() {
  const void *raised = nullptr;
  auto r = catch_unwind([&] {
    try {
      BoxAny p = BoxAny::make<int>(11);
      raised = p.as_ref().data;
      velk_test::raise_uncounted(static_cast<BoxAny &&>(p));
    } catch (...) {
      note("caught by C++\n");
      throw;
    }
  });
  if (r.is_err() && r.error_ref().as_ref().data == raised &&
      *r.error_ref().as_ref().downcast_ref<int>() == 11)
    note("arrived intact\n");
}

namespace imp = velk::std::sys::panic_unwind::imp;

// Stands for the canary of another copy of the runtime.
unsigned char other_canary;

void delete_impostor(int, imp::Exception *) { note("impostor deleted\n"); }

void right_class_wrong_canary() {
  static imp::Exception impostor;
  std::memset(&impostor, 0, sizeof impostor);
  impostor.exception_class = imp::EXCEPTION_CLASS;
  impostor.exception_cleanup = delete_impostor;
  impostor.canary = &other_canary;
  (void)catch_unwind([] {
    _Unwind_RaiseException(reinterpret_cast<_Unwind_Exception *>(&impostor));
    note("raise returned\n");
  });
  note("returned\n");
}

// No catch point anywhere: the search runs off the end of the stack.
void panic_without_catch_point() {
  velk_test::raise_uncounted(BoxAny::make<int>(1));
}

constexpr velk_test::NamedCase CASES[] = {
    {"cxx_exception_at_catch_point", cxx_exception_at_catch_point},
    {"panic_caught_by_cxx_not_rethrown", panic_caught_by_cxx_not_rethrown},
    {"panic_caught_by_cxx_and_rethrown", panic_caught_by_cxx_and_rethrown},
    {"payload_drop_panics_when_cxx_deletes",
     payload_drop_panics_when_cxx_deletes},
    {"right_class_wrong_canary", right_class_wrong_canary},
    {"panic_without_catch_point", panic_without_catch_point},
};

} // namespace

int main(int argc, char **argv) {
  return velk_test::run_named_case(argc, argv, CASES);
}
