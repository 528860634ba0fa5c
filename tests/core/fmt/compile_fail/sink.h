// The sink the compile-failure snippets write into.
#pragma once

#include "core/src/fmt/formatter.h"

struct Sink {
  velk::core::fmt::Result write_str(velk::Str) { return velk::Ok(); }
};
