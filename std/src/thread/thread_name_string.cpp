// Making a thread name, and the panic for a name with a NUL byte in it.
#include "std/src/thread/thread_name_string.h"

#include "alloc/src/vec/vec.h"
#include "core/src/fmt/format_args.h"
#include "core/src/fmt/formatter.h"
#include "core/src/macros/panic.h"
#include "core/src/option.h"
#include "core/src/result.h"

namespace velk::std::thread {

namespace {
// What a C-string conversion reports for bytes with a NUL in them: where
// the first NUL is, and every byte offered.
struct NulError {
  usize position;
  Slice<const u8> bytes;
};
} // namespace

} // namespace velk::std::thread

namespace velk::core::fmt {

// The tuple form "NulError(3, [97, 98, 99, 0])".
template <> struct Debug<std::thread::NulError> {
  static Result fmt(const std::thread::NulError &e, Formatter &f) {
    return f.debug_tuple_field2_finish("NulError", e.position, e.bytes);
  }
};

} // namespace velk::core::fmt

namespace velk::std::thread {

static Option<usize> find_nul(Slice<const u8> bytes) {
  for (usize i = 0; i < bytes.len(); ++i)
    if (bytes.get_unchecked(i) == 0)
      return Some(i);
  return None;
}

ThreadNameString ThreadNameString::from(String name) {
  Vec<u8> bytes = name.into_bytes();
  Option<usize> nul = find_nul(bytes.as_slice());
  if (VELK_UNLIKELY(nul.is_some()))
    VELK_PANIC("thread name may not contain interior null bytes: {:?}",
               NulError{*nul, bytes.as_slice()});
  // Room for exactly the NUL: a block that held the text exactly then needs
  // no shrinking.
  bytes.reserve_exact(1);
  bytes.push(0);
  return ThreadNameString(Box<u8[]>::from_vec(static_cast<Vec<u8> &&>(bytes)));
}

} // namespace velk::std::thread
