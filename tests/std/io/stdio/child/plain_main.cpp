// A program with a C++ `main` of its own, not started through the runtime,
// that prints to standard output; one scenario per VELK_TEST_MODE:
//
//   return         prints text without a final newline and returns
//   c-exit         the same, leaving through the C library's exit(0)
//   process-exit   the same, leaving through std::process::exit(4)
//   lines          prints two lines, then text without a newline; returns
//   handler-first  registers an exit handler that prints, then prints text
//                  without a newline (the handler runs after the flush)
//   handler-later  prints text without a newline, then registers the
//                  handler (it runs before the flush)
//   unused         never touches standard output
#include "std/src/io/stdio/print.h"
#include "std/src/process.h"

#include <cstdlib>
#include <string>

namespace {

void print_in_exit_handler() { velk::print<" then the handler">(); }

} // namespace

int main() {
  const char *mode_env = getenv("VELK_TEST_MODE");
  const std::string mode = mode_env != nullptr ? mode_env : "";
  if (mode == "return") {
    velk::print<"no {}">("newline");
    return 0;
  }
  if (mode == "c-exit") {
    velk::print<"no {}">("newline");
    exit(0);
  }
  if (mode == "process-exit") {
    velk::print<"no {}">("newline");
    velk::std::process::exit(4);
  }
  if (mode == "lines") {
    velk::println<"line {}">(1);
    velk::println<"line {}">(2);
    velk::print<"and a tail">();
    return 0;
  }
  if (mode == "handler-first") {
    atexit(print_in_exit_handler);
    velk::print<"buffered">();
    return 0;
  }
  if (mode == "handler-later") {
    velk::print<"buffered">();
    atexit(print_in_exit_handler);
    return 0;
  }
  if (mode == "unused")
    return 0;
  return 98;
}
