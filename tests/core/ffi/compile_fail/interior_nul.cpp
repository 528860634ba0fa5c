// A literal with a NUL inside it would be cut short by every C function.
// expect: not_a_c_string_literal
#include "core/src/ffi/c_str.h"

constexpr velk::CStr NAME = velk::CStr::from_literal("na\0me");
