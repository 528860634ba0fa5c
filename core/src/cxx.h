// The one door to the C++ standard library: the allowlisted headers and the
// alias `cxx` through which library code names them.
#pragma once

#include <atomic>
#include <bit>
#include <climits>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <new>
#include <source_location>
#include <type_traits>
#include <utility>
#include <version>

namespace velk {
namespace cxx = ::std;
} // namespace velk
