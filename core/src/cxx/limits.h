// `numeric_limits`.
#pragma once

#include <limits>

#include "core/src/cxx/alias.h"
