// The comparison categories that `operator<=>` returns.
#pragma once

#include <compare>

#include "core/src/cxx/alias.h"
