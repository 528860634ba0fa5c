// `construct_at`: placement construction that constant evaluation accepts
// (plain placement new is not a constant expression), so that constexpr
// code can begin the lifetime of a union member. It is the one facility of
// <memory> the library uses; libstdc++ declares it in a header of its own, so
// the rest of <memory> (allocators, smart pointers) stays out.
#pragma once

#if __has_include(<bits/stl_construct.h>)
#include <bits/stl_construct.h>
#else
#include <memory>
#endif

#include "core/src/cxx/alias.h"
