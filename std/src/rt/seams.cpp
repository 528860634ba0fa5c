// Start-up and shutdown steps whose owners are not written yet, and the
// catch points around the steps and around the program's `main`.
#include "std/src/rt/seams.h"

#include "alloc/src/boxed/any.h"
#include "core/src/any.h"
#include "std/src/panic/catch_unwind.h"
#include "std/src/rt/fatal.h"

namespace velk::std::rt::seams {

using velk::alloc::boxed::BoxAny;

// The exit code of a program whose `main` panicked.
static constexpr isize PANIC_EXIT_CODE = 101;

void run_rt_step(Step step, void *context) {
  auto ran = panic::catch_unwind([&] { step(context); });
  if (ran.is_err())
    handle_rt_panic(static_cast<decltype(ran) &&>(ran).take_error());
}

// Drops the payload of `main`'s panic through its table, under a catch
// point of its own: the drop runs the payload's destructor, which may
// panic. The table's drop frees the storage even then; the second payload
// is left alone, since dropping it could panic once more.
static void drop_main_payload(BoxAny payload) {
  const core::any::RawAny raw = payload.into_raw();
  if (raw.vtable == nullptr)
    return;
  auto dropped = panic::catch_unwind([&] { raw.vtable->drop(raw.data); });
  if (dropped.is_ok())
    return;
  (void)static_cast<decltype(dropped) &&>(dropped).take_error().into_raw();
  fatal_runtime_error("drop of the panic payload panicked");
}

isize run_main(const MainFn &main) {
  auto ran = panic::catch_unwind([&] { return main.call(main.context); });
  if (ran.is_ok())
    return static_cast<isize>(ran.value_ref());
  drop_main_payload(static_cast<decltype(ran) &&>(ran).take_error());
  return PANIC_EXIT_CODE;
}

} // namespace velk::std::rt::seams
