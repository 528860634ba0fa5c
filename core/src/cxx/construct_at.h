// `construct_at` and `destroy_at`: placement construction and destruction
// that constant evaluation accepts (plain placement new is not a constant
// expression), so that constexpr code can begin and end the lifetime of a
// union member. They are the one facility of <memory> the library uses;
// libstdc++ declares them in a header of its own, so the rest of <memory>
// (allocators, smart pointers) stays out.
#pragma once

#if __has_include(<bits/stl_construct.h>)
#include <bits/stl_construct.h>
#else
#include <memory>
#endif

#include "core/src/cxx/alias.h"
