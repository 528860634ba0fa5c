// Dropping and querying type-erased error objects.
#include "std/src/io/error/error_object.h"

namespace velk::std::io::error {

// Queries go through the object's operation table, with a null debug slot or a null object in the
// result becoming None, while release destroys an owned value and then its block.
static Option<ErrorRef> present(ErrorRef r) {
  if (r.object == nullptr)
    return None;
  return Some(r);
}

core::fmt::Result ErrorRef::display(core::fmt::Formatter &f) const {
  return vtable->display(object, f);
}

Option<core::fmt::rt::FormatFn> ErrorRef::debug_fn() const {
  if (vtable->debug == nullptr)
    return None;
  return Some(vtable->debug);
}

Option<ErrorRef> ErrorRef::source() const {
  return present(vtable->source(object));
}

Option<ErrorRef> ErrorRef::cause() const {
  return present(vtable->cause(object));
}

void ErrorObject::release() {
  // A moved-from object holds null, so destroying it ends here.
  if (object == nullptr)
    return;
  vtable->drop_in_place(object);
  // A zero-size value never had a block of its own.
  if (vtable->size != 0)
    alloc::alloc::dealloc(
        object, alloc::alloc::Layout::from_size_align_unchecked(vtable->size,
                                                                vtable->align));
  // Null makes a repeated release do nothing.
  object = nullptr;
}

} // namespace velk::std::io::error
