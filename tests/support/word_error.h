// An error type that is one non-zero word, like the I/O error, so that
// `Result<Unit, WordError>` takes the one-word zero-niche form.
#pragma once

#include "core/src/primitive.h"
#include "core/src/result.h"

namespace velk_test {

struct WordError {
  velk::u64 word;
};

} // namespace velk_test

template <> struct velk::core::result::ZeroNiche<velk_test::WordError> {
  static constexpr bool value = true;
  // The word a moved-from error holds: non-zero, so it still reads as an
  // error.
  static constexpr velk::u64 MOVED_FROM = ~velk::u64{0};
  static bool is_zero(const velk_test::WordError *e) { return e->word == 0; }
  static void set_zero(velk_test::WordError *e) { e->word = 0; }
  static void set_moved_from(velk_test::WordError *e) { e->word = MOVED_FROM; }
};
