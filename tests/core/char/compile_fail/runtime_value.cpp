// A value known only at run time does not convert.
// expect: is not a constant expression
#include "core/src/char/char.h"

velk::Char from(char32_t v);
velk::Char from(char32_t v) { return v; }
