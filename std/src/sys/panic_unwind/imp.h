// Panics as exceptions of the platform unwinder: the exception object that
// carries a payload, raising it, turning a caught one back into its payload,
// and the fatal ends of the paths that cannot go on.
//
//   velk_panic(&payload);                     // unwinds; never returns
//   ...
//   RawAny cause = __velk_panic_cleanup(e);   // at the catch point
#pragma once

#include "core/src/any.h"
#include "core/src/cxx/cstddef.h"
#include "core/src/macros/attributes.h"
#include "core/src/primitive.h"

namespace velk::core::panic {
struct PanicPayload;
} // namespace velk::core::panic

namespace velk::std::sys::panic_unwind::imp {

// The class of every exception this library raises: "QEB\0VELK" in memory
// order, read as a little-endian word.
inline constexpr u64 EXCEPTION_CLASS =
    u64{'Q'} | u64{'E'} << 8 | u64{'B'} << 16 | u64{0} << 24 | u64{'V'} << 32 |
    u64{'E'} << 40 | u64{'L'} << 48 | u64{'K'} << 56;

// The exception object: the unwinder's header (the layout of
// _Unwind_Exception, restated here with 8-byte alignment) followed by this
// library's fields. The unwinder and the personality routine see the
// header's address, which is the object's.
struct Exception {
  u64 exception_class;
  void (*exception_cleanup)(int reason, Exception *exception);
  // Private to the unwinder; zero when raised.
  usize private_1;
  usize private_2;
  // The address of a static byte of this copy of the library: another copy
  // in the same process raises with the same class but a different canary.
  const u8 *canary;
  // The owned payload.
  core::any::RawAny cause;
};
static_assert(alignof(Exception) == 8);
static_assert(offsetof(Exception, exception_class) == 0);
static_assert(offsetof(Exception, exception_cleanup) == 8);
static_assert(offsetof(Exception, private_1) == 16);
static_assert(offsetof(Exception, private_2) == 24);
static_assert(offsetof(Exception, canary) == 32);
static_assert(offsetof(Exception, cause) == 40);
static_assert(sizeof(Exception) == 56);

// This copy's canary.
[[nodiscard]] const u8 *canary();

// The cleanup function of every exception object, called when the unwinder
// or another language's runtime deletes it: frees the object, drops the
// payload, then ends the process ("Velk panics must be rethrown"). A panic
// while dropping the payload ends it too.
void exception_cleanup(int reason, Exception *exception);

} // namespace velk::std::sys::panic_unwind::imp

extern "C" {

// Takes the owned payload out of `payload`, builds the exception object and
// starts unwinding. Returns only when unwinding could not start (no frame
// takes the exception, or a frame's unwind data is broken), with the
// unwinder's reason code; the object then stays allocated.
VELK_EXPORT velk::u32
__velk_start_panic(velk::core::panic::PanicPayload *payload);

// Raises a panic with `payload`. When unwinding cannot start, writes
// "fatal runtime error: failed to initiate panic, error {code}, aborting"
// and aborts.
[[noreturn]] VELK_EXPORT void
velk_panic(velk::core::panic::PanicPayload *payload);

// The payload of the exception a catch point received, whose object it
// frees. An exception of another language is deleted and ends the process,
// as does a Velk exception of another copy of the runtime (not deleted):
// "fatal runtime error: Velk cannot catch foreign exceptions, aborting".
VELK_EXPORT velk::core::any::RawAny __velk_panic_cleanup(void *exception);

// "fatal runtime error: Velk panics must be rethrown, aborting", then abort.
[[noreturn]] VELK_EXPORT void __velk_drop_panic();

// "fatal runtime error: Velk cannot catch foreign exceptions, aborting",
// then abort.
[[noreturn]] VELK_EXPORT void __velk_foreign_exception();

// Ends the process at once (std::process::abort).
[[noreturn]] VELK_EXPORT void __velk_abort();

} // extern "C"
