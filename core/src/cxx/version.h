// The library feature-test macros.
#pragma once

#include <version>

#include "core/src/cxx/alias.h"
