// The one run-time check of argument-list construction.
#include "core/src/fmt/format_args.h"

#include "core/src/panicking.h"

namespace velk::core::fmt::format_string {

void count_out_of_range() {
  core::panicking::panic("Formatting argument out of range");
}

} // namespace velk::core::fmt::format_string
