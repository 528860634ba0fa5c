// The source position that default arguments capture.
#pragma once

#include <source_location>

#include "core/src/cxx/alias.h"
