// Type traits.
#pragma once

#include <type_traits>

#include "core/src/cxx/alias.h"
