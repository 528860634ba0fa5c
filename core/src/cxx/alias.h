// The alias through which library code names the C++ standard library:
// `cxx::is_trivially_copyable_v<T>`, `cxx::bit_cast`. Every header of this
// directory includes one allowlisted standard header and this alias, so a
// file pulls in only the facilities it uses.
#pragma once

// Opens no declaration: it only makes the namespace known, so that the alias
// below compiles even before any standard header is included.
namespace std {}

namespace velk {
namespace cxx = ::std;
} // namespace velk
