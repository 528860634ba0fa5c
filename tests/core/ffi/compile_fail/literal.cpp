// A string literal is a C string as it stands.
// expect: success
#include "core/src/ffi/c_str.h"

constexpr velk::CStr NAME = velk::CStr::from_literal("name");
static_assert(NAME.count_bytes() == 4);
