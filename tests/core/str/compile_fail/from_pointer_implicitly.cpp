// A pointer is not a literal: it becomes a Str only when spelled out.
// expect: could not convert
#include "core/src/str/str.h"

velk::Str snippet(const char *p);
velk::Str snippet(const char *p) { return p; }
