// Fuzzing of the demangler on arbitrary bytes: classification and both
// renderings never crash, a name with no style prints exactly as given, and
// no rendering writes more than the size limit, its marker and the suffix.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/src/demangle/demangle.h"
#include "tests/support/fmt_sink.h"

namespace {

constexpr size_t MARKER_LEN = sizeof("{size limit reached}") - 1;

void check(const velk::core::demangle::Demangle &d, const char *p, size_t n,
           bool alternate) {
  velk::core::fmt::FormattingOptions opts;
  opts.alternate(alternate);
  velk_test::StringSink sink;
  velk::core::fmt::Formatter f(velk::core::fmt::Write::from(sink), opts);
  if (velk::core::fmt::Display<velk::core::demangle::Demangle>::fmt(d, f)
          .is_err())
    __builtin_trap();
  if (!d.has_style) {
    if (sink.out.size() != n || std::memcmp(sink.out.data(), p, n) != 0)
      __builtin_trap();
    return;
  }
  if (sink.out.size() >
      velk::core::demangle::SIZE_LIMIT + MARKER_LEN + d.suffix.len())
    __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Only the bytes are read: the view need not hold UTF-8.
  const char *p = reinterpret_cast<const char *>(data);
  velk::Str name(p, size);
  velk::core::demangle::Demangle d = velk::core::demangle::demangle(name);
  if (velk::core::demangle::try_demangle(name).is_ok() != d.has_style)
    __builtin_trap();
  check(d, p, size, false);
  check(d, p, size, true);
  return 0;
}
