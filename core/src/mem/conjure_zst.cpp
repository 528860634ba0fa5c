// The panic of conjuring a value of a type that is not zero-sized.
#include "core/src/mem/conjure_zst.h"

#include "core/src/fmt/format_args.h"
#include "core/src/panicking.h"

namespace velk::core::mem {

void conjure_zst_failed(Str type_name, const panic::Location &location) {
  panicking::panic_fmt(
      fmt::format_args<"mem::conjure_zst invoked on type {}">(type_name),
      location);
}

} // namespace velk::core::mem
