// `pair`, index sequences and the other small utilities.
#pragma once

#include <utility>

#include "core/src/cxx/alias.h"
