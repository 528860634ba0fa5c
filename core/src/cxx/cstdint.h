// The fixed-width integer types.
#pragma once

#include <cstdint>

#include "core/src/cxx/alias.h"
