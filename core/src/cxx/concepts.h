// The core language concepts (`same_as`, `convertible_to`, ...).
#pragma once

#include <concepts>

#include "core/src/cxx/alias.h"
