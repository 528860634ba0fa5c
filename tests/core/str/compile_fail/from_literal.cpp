// What builds a Str: a literal implicitly, a pointer explicitly.
// expect: success
#include "core/src/str/str.h"

constexpr velk::Str LITERAL = "literal";
static_assert(LITERAL.len() == 7);
velk::Str snippet(const char *p);
velk::Str snippet(const char *p) { return velk::Str(p); }
