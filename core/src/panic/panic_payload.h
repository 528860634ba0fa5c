// `PanicPayload`: the interface through which the panic machinery and the
// unwinder reach the payload of a panic in progress.
//
//   struct MyPayload {
//     PanicPayload base{&MY_TABLE};   // the first word: the operation table
//     ...
//   };
//   payload->vtable->take_box(payload);   // the owned value, moved out
//
// An implementation is a struct whose first member is a `PanicPayload`;
// each operation receives that member's address and may cast it back.
#pragma once

#include "core/src/any.h"
#include "core/src/cxx/cstddef.h"
#include "core/src/fmt/formatter.h"
#include "core/src/option.h"
#include "core/src/str/str.h"

namespace velk::core::panic {

struct PanicPayload;

// The operations of a payload, in this fixed order: compiled code and the
// unwinder read it.
struct PanicPayloadVTable {
  // Writes the payload's text.
  fmt::Result (*display)(const PanicPayload *self, fmt::Formatter &f);
  // Moves the payload out as an owned value; called at most once.
  any::RawAny (*take_box)(PanicPayload *self);
  // Borrows the payload (a payload that formats lazily formats now).
  any::AnyRef (*get)(PanicPayload *self);
  // The payload's text when it is a static string; `no_static_str` for
  // kinds without one.
  Option<Str> (*as_str)(PanicPayload *self);
};
static_assert(sizeof(PanicPayloadVTable) == 4 * sizeof(void *));
static_assert(offsetof(PanicPayloadVTable, display) == 0);
static_assert(offsetof(PanicPayloadVTable, take_box) == sizeof(void *));
static_assert(offsetof(PanicPayloadVTable, get) == 2 * sizeof(void *));
static_assert(offsetof(PanicPayloadVTable, as_str) == 3 * sizeof(void *));

struct PanicPayload {
  const PanicPayloadVTable *vtable;

  fmt::Result display(fmt::Formatter &f) const {
    return vtable->display(this, f);
  }
  [[nodiscard]] any::RawAny take_box() { return vtable->take_box(this); }
  [[nodiscard]] any::AnyRef get() { return vtable->get(this); }
  [[nodiscard]] Option<Str> as_str() { return vtable->as_str(this); }

  // The `as_str` of a kind that holds no static string: always None.
  static Option<Str> no_static_str(PanicPayload *) { return None; }
};
static_assert(sizeof(PanicPayload) == sizeof(void *));
static_assert(offsetof(PanicPayload, vtable) == 0);

} // namespace velk::core::panic
