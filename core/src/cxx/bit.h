// Bit casts and bit counting.
#pragma once

#include <bit>

#include "core/src/cxx/alias.h"
