// The version-0 scheme: not recognised yet, so such names print unchanged.
#include "core/src/demangle/v0.h"

#include "core/src/result.h"

namespace velk::core::demangle::v0 {

bool parse(Str, Str &, Str &) { return false; }

fmt::Result display(Str inner, fmt::Formatter &f) { return f.write_str(inner); }

} // namespace velk::core::demangle::v0
