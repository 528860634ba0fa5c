// The limits of the fundamental integer types as macros.
#pragma once

#include <climits>

#include "core/src/cxx/alias.h"
