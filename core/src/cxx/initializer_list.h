// The type behind braced lists of elements.
#pragma once

#include <initializer_list>

#include "core/src/cxx/alias.h"
