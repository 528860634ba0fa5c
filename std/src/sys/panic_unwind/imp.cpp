// Panics as exceptions of the platform unwinder.
#include "std/src/sys/panic_unwind/imp.h"

#include <unwind.h>

#include "alloc/src/alloc/global.h"
#include "core/src/panic/panic_payload.h"
#include "core/src/panicking.h"
#include "std/src/sys/fatal/fatal.h"
#include "std/src/sys/pal/posix/abort.h"
#include "std/src/sys/panic_unwind/catch_frame.h"
#include "std/src/sys/panic_unwind/raise.h"
#include "std/src/sys/personality/gcc.h"
#include "std/src/sys/unwind/posix/gcc.h"

namespace velk::std::sys::panic_unwind::imp {

static_assert(sizeof(_Unwind_Exception) >= 32 &&
                  offsetof(_Unwind_Exception, exception_class) ==
                      offsetof(Exception, exception_class) &&
                  offsetof(_Unwind_Exception, exception_cleanup) ==
                      offsetof(Exception, exception_cleanup) &&
                  offsetof(_Unwind_Exception, private_1) ==
                      offsetof(Exception, private_1) &&
                  offsetof(_Unwind_Exception, private_2) ==
                      offsetof(Exception, private_2),
              "the header restates the unwinder's _Unwind_Exception");

// Written never; only its address matters.
static constinit u8 CANARY = 0;

const u8 *canary() { return &CANARY; }

static void free_object(Exception *exception) {
  velk::alloc::alloc::dealloc(
      exception, velk::alloc::alloc::Layout::from_size_align_unchecked(
                     sizeof(Exception), alignof(Exception)));
}

static void drop_cause(void *cause) {
  const core::any::RawAny *raw = static_cast<const core::any::RawAny *>(cause);
  if (raw->vtable != nullptr)
    raw->vtable->drop(raw->data);
}

[[noreturn]] static void cannot_unwind(void *, void *) {
  core::panicking::panic_nounwind("panic in a function that cannot unwind");
}

void exception_cleanup(int /*reason*/, Exception *exception) {
  core::any::RawAny cause = exception->cause;
  free_object(exception);
  // The payload's drop runs under a catch point: whoever deletes the
  // exception (another language's runtime) is no frame to unwind into, and
  // a guard that only cleans up would never run, since the search for a
  // handler fails first. A panic of the drop lands here and ends the
  // process.
  (void)__velk_try(drop_cause, &cause, cannot_unwind);
  __velk_drop_panic();
}

// The raise, inlined into the entry points so that the unwinder walks no
// frame of its own for it.
[[gnu::always_inline]] static inline u32 raise_inline(void *header) {
  personality::gcc::clear_search_failure();
  const u32 code = static_cast<u32>(
      unwind::posix::raise_exception(static_cast<_Unwind_Exception *>(header)));
  if (code <= _URC_CONTINUE_UNWIND)
    return code;
  // Not a reason code at all: the unwinder lost it on the way out. (The
  // aarch64 libgcc of GCC 12.2, among other releases, restores x0 from its
  // value on entry when _Unwind_RaiseException fails, so the caller sees
  // the low half of the exception's address.) It failed either in a search
  // phase of ours or by running out of frames.
  return personality::gcc::search_failed() ? _URC_FATAL_PHASE1_ERROR
                                           : _URC_END_OF_STACK;
}

u32 raise_exception(void *header) { return raise_inline(header); }

static void write_decimal(u32 value, char (&out)[10], usize &len) {
  char digits[10];
  usize n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (len = 0; len < n; ++len)
    out[len] = digits[n - 1 - len];
}

} // namespace velk::std::sys::panic_unwind::imp

namespace imp = velk::std::sys::panic_unwind::imp;

namespace velk::std::sys::panic_unwind::imp {

// Both entry points raise through this one body, inlined, so that a panic
// raised by velk_panic has one frame fewer for the unwinder to walk.
[[gnu::always_inline]] static inline u32
start_panic(core::panic::PanicPayload *payload) {
  const core::any::RawAny cause = payload->take_box();
  auto *exception =
      reinterpret_cast<Exception *>(velk::alloc::alloc::exchange_malloc(
          sizeof(Exception), alignof(Exception)));
  *exception =
      Exception{EXCEPTION_CLASS, exception_cleanup, 0, 0, canary(), cause};
  return raise_inline(exception);
}

} // namespace velk::std::sys::panic_unwind::imp

extern "C" velk::u32
__velk_start_panic(velk::core::panic::PanicPayload *payload) {
  return imp::start_panic(payload);
}

extern "C" void velk_panic(velk::core::panic::PanicPayload *payload) {
  const velk::u32 code = imp::start_panic(payload);
  char message[64] = "failed to initiate panic, error ";
  velk::usize len = sizeof "failed to initiate panic, error " - 1;
  char digits[10];
  velk::usize digits_len = 0;
  imp::write_decimal(code, digits, digits_len);
  __builtin_memcpy(message + len, digits, digits_len);
  velk::std::sys::fatal::fatal_runtime_error(
      velk::Str(message, len + digits_len));
}

extern "C" velk::core::any::RawAny __velk_panic_cleanup(void *exception) {
  auto *e = static_cast<imp::Exception *>(exception);
  if (e->exception_class != imp::EXCEPTION_CLASS) {
    velk::std::sys::unwind::posix::delete_exception(
        static_cast<_Unwind_Exception *>(exception));
    __velk_foreign_exception();
  }
  if (e->canary != imp::canary())
    __velk_foreign_exception();
  const velk::core::any::RawAny cause = e->cause;
  imp::free_object(e);
  return cause;
}

extern "C" void __velk_drop_panic() {
  velk::std::sys::fatal::fatal_runtime_error("Velk panics must be rethrown");
}

extern "C" void __velk_foreign_exception() {
  velk::std::sys::fatal::fatal_runtime_error(
      "Velk cannot catch foreign exceptions");
}

extern "C" void __velk_abort() { velk::std::sys::pal::posix::abort_internal(); }
