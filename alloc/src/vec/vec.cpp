// The panics of Vec's index-taking operations.
#include "alloc/src/vec/vec.h"

#include "core/src/fmt/num.h"
#include "core/src/panicking.h"
#include "core/src/str/str.h"

namespace velk::alloc::vec::detail {

// The messages are assembled on the stack, so reporting a bad index needs no
// heap.
static constexpr usize MESSAGE_CAP = 128;

static usize append(char *buf, usize at, Str text) {
  __builtin_memcpy(buf + at, text.as_ptr(), text.len());
  return at + text.len();
}

static usize append_decimal(char *buf, usize at, usize value) {
  core::fmt::num::NumBuffer digits;
  return append(buf, at,
                core::fmt::num::format_into(static_cast<u64>(value), digits));
}

// "{head}{index}{middle}{len})"
[[noreturn]] static void index_failed(Str head, usize index, Str middle,
                                      usize len,
                                      const core::panic::Location &location) {
  char message[MESSAGE_CAP];
  usize n = append(message, 0, head);
  n = append_decimal(message, n, index);
  n = append(message, n, middle);
  n = append_decimal(message, n, len);
  n = append(message, n, ")");
  core::panicking::panic(Str(message, n), location);
}

void insert_assert_failed(usize index, usize len,
                          const core::panic::Location &location) {
  index_failed("insertion index (is ", index, ") should be <= len (is ", len,
               location);
}

void remove_assert_failed(usize index, usize len,
                          const core::panic::Location &location) {
  index_failed("removal index (is ", index, ") should be < len (is ", len,
               location);
}

void swap_remove_assert_failed(usize index, usize len,
                               const core::panic::Location &location) {
  index_failed("swap_remove index (is ", index, ") should be < len (is ", len,
               location);
}

void split_off_assert_failed(usize at, usize len,
                             const core::panic::Location &location) {
  index_failed("`at` split index (is ", at, ") should be <= len (is ", len,
               location);
}

} // namespace velk::alloc::vec::detail
