// `Utf8Chunks`: bytes split into runs of valid UTF-8, each followed by the
// invalid sequence that ends it; and the Debug rendering of byte strings.
//
//   for (Utf8Chunks it(bytes); auto chunk = it.next();) {
//     out.push_str(chunk->valid);
//     if (!chunk->invalid.is_empty()) out.push(U'\uFFFD');
//   }
#pragma once

#include "core/src/fmt/formatter.h"
#include "core/src/macros/attributes.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/slice/slice.h"
#include "core/src/str/str.h"

namespace velk::core::str::lossy {

// One step of Utf8Chunks: a valid run (maybe empty) and the 0 to 3 bytes of
// the invalid sequence after it (empty only in the last chunk).
struct Utf8Chunk {
  Str valid;
  Slice<const u8> invalid;
};

class Utf8Chunks {
public:
  explicit constexpr Utf8Chunks(Slice<const u8> bytes) : source(bytes) {}

  // The next chunk, or None when no bytes are left. An invalid part holds
  // the bytes of the bad sequence accepted before it failed: 1 for a bad
  // lead or second byte, 2 for a bad third byte, 3 for a bad fourth, or the
  // whole tail when the input ends inside a sequence.
  VELK_EXPORT Option<Utf8Chunk> next();

  // The bytes not yet split.
  [[nodiscard]] constexpr Slice<const u8> rest() const { return source; }

private:
  Slice<const u8> source;
};

// The Debug rendering of bytes that may not be UTF-8 (OS strings, paths):
// between double quotes, valid runs escaped as string Debug does but with
// every escape option on, invalid bytes as "\xHH" in upper-case hex.
struct Debug {
  Slice<const u8> bytes;
};

} // namespace velk::core::str::lossy

namespace velk::core::fmt {

template <> struct Debug<str::lossy::Debug> {
  VELK_EXPORT static Result fmt(const str::lossy::Debug &d, Formatter &f);
};

} // namespace velk::core::fmt
