// Formats a value whose formatting function fails; format_inner panics.
#include "alloc/src/fmt.h"

namespace {
struct Broken {};
} // namespace

template <> struct velk::core::fmt::Display<Broken> {
  static core::fmt::Result fmt(const Broken &, core::fmt::Formatter &f) {
    (void)f.write_str("partial");
    return velk::Err(core::fmt::Error{});
  }
};

int main() {
  velk::String s = velk::format<"before {} after">(Broken{});
  return static_cast<int>(s.len());
}
