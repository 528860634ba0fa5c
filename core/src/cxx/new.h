// Placement new and `launder` (placement new only: no heap through it).
#pragma once

#include <new>

#include "core/src/cxx/alias.h"
