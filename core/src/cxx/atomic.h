// Atomic objects, memory orders and fences.
#pragma once

#include <atomic>

#include "core/src/cxx/alias.h"
