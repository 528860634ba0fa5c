// The four payload kinds and payload_as_str.
#include "std/src/panicking/payloads.h"

#include "alloc/src/fmt.h"
#include "core/src/cxx/type_traits.h"
#include "core/src/fmt/formatter.h"
#include "std/src/process.h"

namespace velk::std::panicking {

using core::any::AnyRef;
using core::any::RawAny;
using core::panic::PanicPayload;
using core::panic::PanicPayloadVTable;

// Each kind's operations receive the interface object, the kind's first
// member, and recover the kind from its address (a standard-layout struct
// and its first member share their address).
template <class Kind> static Kind *kind_of(PanicPayload *p) {
  // The cast below relies on `base` sitting at offset 0. Standard layout guarantees that for a
  // first member, but the assertion does not check that `base` is the first one.
  static_assert(cxx::is_standard_layout_v<Kind>);
  return static_cast<Kind *>(static_cast<void *>(p));
}
template <class Kind> static const Kind *kind_of(const PanicPayload *p) {
  static_assert(cxx::is_standard_layout_v<Kind>);
  return static_cast<const Kind *>(static_cast<const void *>(p));
}

// The result points at `value` itself, so callers pass a field of the payload. A reference to a
// local copy would dangle once the operation returned.
template <class T> static AnyRef borrow(const T &value) {
  return AnyRef{&value, &velk::alloc::boxed::detail::ANY_VTABLE<T>};
}

// StaticStrPayload.

static core::fmt::Result static_display(const PanicPayload *p,
                                        core::fmt::Formatter &f) {
  return f.write_str(kind_of<StaticStrPayload>(p)->text);
}
// Boxes a copy of the `Str` and leaves `text` in place, so this kind, unlike the format and begin
// kinds, can be displayed or taken again with the same result.
static RawAny static_take_box(PanicPayload *p) {
  return velk::alloc::boxed::BoxAny::make<Str>(
             kind_of<StaticStrPayload>(p)->text)
      .into_raw();
}
static AnyRef static_get(PanicPayload *p) {
  return borrow(kind_of<StaticStrPayload>(p)->text);
}
// The one kind that offers its text through this slot; the other three tables put `no_static_str`
// there.
static Option<Str> static_as_str(PanicPayload *p) {
  return Some(kind_of<StaticStrPayload>(p)->text);
}
static constexpr PanicPayloadVTable STATIC_STR_VTABLE = {
    &static_display, &static_take_box, &static_get, &static_as_str};

StaticStrPayload::StaticStrPayload(Str message)
    : base{&STATIC_STR_VTABLE}, text(message) {}

// FormatStringPayload.

// The string, made on first call. A formatting function that fails leaves
// what it wrote: the text is best effort, and a second panic here would end
// the process.
static String &fill(FormatStringPayload &self) {
  // A `get` followed by `take_box` formats only once, as the second call finds the string already
  // made.
  if (self.string.is_none()) {
    String s;
    (void)core::fmt::write(alloc::fmt::string_sink(s), *self.inner);
    self.string = Some(static_cast<String &&>(s));
  }
  return *self.string;
}

static core::fmt::Result format_display(const PanicPayload *p,
                                        core::fmt::Formatter &f) {
  // The payload is const here, so the rendered text cannot be stored: each display before the
  // first `fill` runs the arguments through the formatter again.
  const FormatStringPayload *self = kind_of<FormatStringPayload>(p);
  if (self->string.is_some())
    return f.write_str(self->string->as_str());
  return core::fmt::write(f.sink(), *self->inner);
}
static RawAny format_take_box(PanicPayload *p) {
  FormatStringPayload *self = kind_of<FormatStringPayload>(p);
  String taken = static_cast<String &&>(fill(*self));
  // Moving out of the reference leaves the option still holding a moved-from string. Clearing it
  // makes a later `fill` format the arguments afresh instead of returning that remnant.
  self->string = None;
  return velk::alloc::boxed::BoxAny::make<String>(static_cast<String &&>(taken))
      .into_raw();
}
static AnyRef format_get(PanicPayload *p) {
  return borrow(fill(*kind_of<FormatStringPayload>(p)));
}
static constexpr PanicPayloadVTable FORMAT_STRING_VTABLE = {
    &format_display, &format_take_box, &format_get,
    &PanicPayload::no_static_str};

// Keeps only the address of `args`, which must therefore outlive the payload and every operation
// on it.
FormatStringPayload::FormatStringPayload(const core::fmt::Arguments &args)
    : base{&FORMAT_STRING_VTABLE}, inner(&args), string(None) {}

// BeginPanicPayload.

static Str &value_or_abort(Option<Str> &inner) {
  // Returns a reference into the option rather than a copy, which lets `begin_get` hand out a
  // borrow that lives as long as the payload.
  if (inner.is_none())
    std::process::abort();
  return *inner;
}

static core::fmt::Result begin_display(const PanicPayload *p,
                                       core::fmt::Formatter &f) {
  const BeginPanicPayload *self = kind_of<BeginPanicPayload>(p);
  // Repeats the check of `value_or_abort`, which needs a mutable option and so cannot be used on a
  // const payload.
  if (self->inner.is_none())
    std::process::abort();
  return f.write_str(*self->inner);
}
static RawAny begin_take_box(PanicPayload *p) {
  BeginPanicPayload *self = kind_of<BeginPanicPayload>(p);
  Str value = value_or_abort(self->inner);
  // Marks the value as taken: from here on display, `get` and a second `take_box` all end in an
  // abort.
  self->inner = None;
  return velk::alloc::boxed::BoxAny::make<Str>(value).into_raw();
}
static AnyRef begin_get(PanicPayload *p) {
  return borrow(value_or_abort(kind_of<BeginPanicPayload>(p)->inner));
}
static constexpr PanicPayloadVTable BEGIN_PANIC_VTABLE = {
    &begin_display, &begin_take_box, &begin_get, &PanicPayload::no_static_str};

BeginPanicPayload::BeginPanicPayload(Str message)
    : base{&BEGIN_PANIC_VTABLE}, inner(Some(message)) {}

// RewrapBox.

static core::fmt::Result rewrap_display(const PanicPayload *,
                                        core::fmt::Formatter &f) {
  return f.write_str("Box<dyn Any>");
}
// Passes on the box it already owns instead of boxing it again, so whoever catches the panic can
// downcast to the original type.
static RawAny rewrap_take_box(PanicPayload *p) {
  return kind_of<RewrapBox>(p)->payload.into_raw();
}
static AnyRef rewrap_get(PanicPayload *p) {
  return kind_of<RewrapBox>(p)->payload.as_ref();
}
static constexpr PanicPayloadVTable REWRAP_VTABLE = {
    &rewrap_display, &rewrap_take_box, &rewrap_get,
    &PanicPayload::no_static_str};

RewrapBox::RewrapBox(velk::alloc::boxed::BoxAny &&owned)
    : base{&REWRAP_VTABLE},
      payload(static_cast<velk::alloc::boxed::BoxAny &&>(owned)) {}

// Matches the two types that the other kinds box: `Str` from static and begin payloads, `String`
// from formatted ones. Text taken from a `String` is borrowed and valid only while the payload
// lives.
Str payload_as_str(AnyRef payload) {
  if (const Str *s = payload.downcast_ref<Str>())
    return *s;
  if (const String *s = payload.downcast_ref<String>())
    return s->as_str();
  return "Box<dyn Any>";
}

} // namespace velk::std::panicking
