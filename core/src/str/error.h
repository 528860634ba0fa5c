// `Utf8Error`, where and how bytes stop being valid UTF-8.
#pragma once

#include "core/src/option.h"
#include "core/src/primitive.h"

namespace velk::core::str {

// The failure of UTF-8 validation. `valid_up_to` is the length of the
// longest valid prefix, which is also where the bad sequence starts;
// `error_len` is the number of bytes (1, 2 or 3) to skip past the bad
// sequence, or None when the input ended inside a sequence that could still
// have been valid.
struct Utf8Error {
  usize valid_up_to;
  Option<u8> error_len;

  friend constexpr bool operator==(const Utf8Error &,
                                   const Utf8Error &) = default;
};

} // namespace velk::core::str
