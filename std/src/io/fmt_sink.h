// How a writer's formatted write reaches its write_all: the sink the
// formatting engine writes into, which keeps the writer's own error, and
// what the formatted write then returns. For the library's writers only.
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/option.h"
#include "core/src/str/str.h"
#include "std/src/io/error.h"

namespace velk::std::io::detail {

// The outcome of a formatted write: success, the writer's error that the
// sink kept, or, when formatting failed without the writer failing, a panic
// with "a formatting trait implementation returned an error when the
// underlying stream did not".
[[nodiscard]] Result<Unit> fmt_outcome(core::fmt::Result formatted,
                                       Option<Error> &writer_error);

// Each piece goes to `inner.write_all`; the latest failure is kept and
// reported to the engine as a formatting error.
template <class W> struct WriteAllSink {
  W &inner;
  Option<Error> error;

  core::fmt::Result write_str(Str s) {
    Result<Unit> r = inner.write_all(s.as_bytes());
    if (r.is_ok())
      return Ok();
    error = Some(static_cast<Result<Unit> &&>(r).take_error());
    return core::fmt::Result(Err(core::fmt::Error{}));
  }
};

// Formats `args` into `w` one write_all per piece, calling `w` directly.
template <class W>
[[nodiscard]] Result<Unit>
write_fmt_by_pieces(W &w, const core::fmt::Arguments &args) {
  WriteAllSink<W> sink{w, None};
  return fmt_outcome(core::fmt::write(core::fmt::Write::from(sink), args),
                     sink.error);
}

} // namespace velk::std::io::detail
