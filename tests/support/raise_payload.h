// Raising a panic with a payload of the test's choosing, the way a resumed
// panic is raised: no hook runs, and velk_panic unwinds with the payload.
#pragma once

#include "alloc/src/boxed/any.h"
#include "core/src/any.h"
#include "core/src/option.h"
#include "core/src/panic/panic_payload.h"
#include "std/src/panicking/panic_count.h"
#include "std/src/sys/panic_unwind/imp.h"

namespace velk_test {

// A payload that hands over an owned value once.
struct OwnedPayload {
  velk::core::panic::PanicPayload base;
  velk::core::any::RawAny value;

  static velk::core::fmt::Result
  display(const velk::core::panic::PanicPayload *,
          velk::core::fmt::Formatter &) {
    return velk::Ok();
  }
  static velk::core::any::RawAny
  take_box(velk::core::panic::PanicPayload *self) {
    OwnedPayload *p = reinterpret_cast<OwnedPayload *>(self);
    velk::core::any::RawAny out = p->value;
    p->value = velk::core::any::RawAny{nullptr, nullptr};
    return out;
  }
  static velk::core::any::AnyRef get(velk::core::panic::PanicPayload *self) {
    return reinterpret_cast<OwnedPayload *>(self)->value.as_ref();
  }
  static constexpr velk::core::panic::PanicPayloadVTable TABLE = {
      display, take_box, get, velk::core::panic::PanicPayload::no_static_str};

  explicit OwnedPayload(velk::alloc::boxed::BoxAny v)
      : base{&TABLE}, value(v.into_raw()) {}
};

// Unwinds with `payload` without counting a panic; never returns. For child
// programs, which link the shared object and cannot reach the counters: a
// catch there leaves the thread's count one below where it started.
[[noreturn]] inline void raise_uncounted(velk::alloc::boxed::BoxAny payload) {
  OwnedPayload p(static_cast<velk::alloc::boxed::BoxAny &&>(payload));
  velk_panic(&p.base);
}

// Unwinds with `payload`, counted as a resumed panic is; never returns.
[[noreturn]] inline void raise_payload(velk::alloc::boxed::BoxAny payload) {
  (void)velk::std::panicking::panic_count::increase(false);
  raise_uncounted(static_cast<velk::alloc::boxed::BoxAny &&>(payload));
}

} // namespace velk_test
