// A surrogate constant.
// expect: character_constant_is_not_a_unicode_scalar_value
#include "core/src/char/char.h"

constexpr velk::Char LOW = U'\xDFFF';
