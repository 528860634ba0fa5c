// The payloads a panic carries to the unwinder, behind the `PanicPayload`
// interface, and `payload_as_str`, which reads a payload's text.
//
//   StaticStrPayload p("out of range");          // a message of one piece
//   FormatStringPayload q(args);                 // formatted when first needed
//   p.base.take_box();                           // the owned payload
//
// Each kind is a struct whose first member `base` is the interface object;
// its operations cast that back to the kind.
#pragma once

#include "alloc/src/boxed/any.h"
#include "alloc/src/string.h"
#include "core/src/any.h"
#include "core/src/fmt/rt.h"
#include "core/src/option.h"
#include "core/src/panic/panic_payload.h"
#include "core/src/str/str.h"

namespace velk::std::panicking {

// A message that is one static string: never copied until unwinding takes
// it, boxed, as a `Str`.
struct StaticStrPayload {
  core::panic::PanicPayload base;
  Str text;

  explicit StaticStrPayload(Str message);
};

// A formatted message: the arguments, and the string they are rendered to,
// made once on first need (`get` or `take_box`). Display renders the
// arguments directly, without allocating, while no string is made yet.
struct FormatStringPayload {
  core::panic::PanicPayload base;
  const core::fmt::Arguments *inner;
  Option<String> string;

  explicit FormatStringPayload(const core::fmt::Arguments &args);
};

// The payload of `begin_panic`: a value, here a static string, that unwinds
// as itself. Asking for it after it was taken aborts the process.
struct BeginPanicPayload {
  core::panic::PanicPayload base;
  Option<Str> inner;

  explicit BeginPanicPayload(Str message);
};

// A payload already owned (what `resume_unwind` raises again); its text is
// always "Box<dyn Any>".
struct RewrapBox {
  core::panic::PanicPayload base;
  velk::alloc::boxed::BoxAny payload;

  explicit RewrapBox(velk::alloc::boxed::BoxAny &&owned);
};

// A payload's text: the string when it is a `Str`, the string's contents
// when it is a `String`, otherwise "Box<dyn Any>".
[[nodiscard]] VELK_EXPORT Str payload_as_str(core::any::AnyRef payload);

} // namespace velk::std::panicking
