// The panics of Vec's index-taking operations.
#include "alloc/src/vec/vec.h"

#include "core/src/panicking.h"
#include "core/src/str/str.h"

namespace velk::alloc::vec::detail {

// FIXME(fmt): a formatted panic once integer formatting exists; until then
// the message is assembled here.
static constexpr usize MESSAGE_CAP = 128;
static constexpr usize DECIMAL_U64_LEN = 20;

static usize append(char *buf, usize at, Str text) {
  __builtin_memcpy(buf + at, text.as_ptr(), text.len());
  return at + text.len();
}

static usize append_decimal(char *buf, usize at, usize value) {
  char digits[DECIMAL_U64_LEN];
  usize i = DECIMAL_U64_LEN;
  do {
    digits[--i] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return append(buf, at, Str(digits + i, DECIMAL_U64_LEN - i));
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
