// An array that does not end in a NUL is not a C string.
// expect: not_a_c_string_literal
#include "core/src/ffi/c_str.h"

constexpr char LETTERS[3] = {'a', 'b', 'c'};
constexpr velk::CStr NAME = velk::CStr::from_literal(LETTERS);
