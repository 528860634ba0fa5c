// Symbol-name demangling: `velk::demangle` classifies a mangled symbol name
// and its Display renders the readable path (with `{:#}`, the short form
// without hashes and disambiguators); a name in neither scheme prints
// unchanged.
//
//   #include "velk/demangle.h"
//
//   velk::println<"{:#}">(velk::demangle("_ZN3foo3barE")); // foo::bar
#pragma once

#include "core/src/demangle/demangle.h"

namespace velk {

using core::demangle::Demangle;
using core::demangle::demangle;
using core::demangle::DemangleStyle;
using core::demangle::try_demangle;
using core::demangle::TryDemangleError;

} // namespace velk
