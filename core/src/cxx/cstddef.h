// `size_t`, `ptrdiff_t` and `offsetof`.
#pragma once

#include <cstddef>

#include "core/src/cxx/alias.h"
