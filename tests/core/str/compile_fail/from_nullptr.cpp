// A null pointer constant is never a string.
// expect: use of deleted function
#include "core/src/str/str.h"

velk::Str snippet();
velk::Str snippet() { return velk::Str(nullptr); }
