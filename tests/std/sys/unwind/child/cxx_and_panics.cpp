// A C++ program that brings the GCC unwinder itself (the C++ library needs
// it) and both throws its own exceptions and panics through the library,
// in one process. The library must use the program's unwinder: one copy in
// the process, which C++ exceptions and panics share, each still arriving
// at its own kind of catch. Writes what it saw to standard output.
#include "core/src/panic/location.h"
#include "core/src/panicking.h"
#include "std/src/panic/catch_unwind.h"
#include "std/src/panic/panic_hook_info.h"
#include "std/src/panicking/hook.h"
#include "std/src/sys/sync/once/futex.h"

#include <cstdio>
#include <cstring>
#include <link.h>
#include <stdexcept>
#include <string>

namespace {

using velk::std::sys::sync::once::futex::Once;
using velk::std::sys::sync::once::futex::OnceState;

std::string trail;

// A frame of the program's with a destructor, between a raise and its catch.
struct Mark {
  const char *name;
  ~Mark() { trail += name; }
};

[[gnu::noinline]] void panic_under_marks() {
  Mark outer{"outer "};
  {
    Mark inner{"inner "};
    velk::core::panicking::panic("through the program's frames");
  }
}

[[gnu::noinline]] void throw_under_marks() {
  Mark outer{"outer "};
  Mark inner{"inner "};
  throw std::runtime_error("thrown");
}

void throw_in_initialiser(void *, OnceState &) { throw 42; }

int count_unwinder(dl_phdr_info *info, size_t, void *data) {
  if (std::strstr(info->dlpi_name, "libgcc_s") != nullptr)
    ++*static_cast<int *>(data);
  return 0;
}

void silent_hook(const velk::std::panic::PanicHookInfo &) {}

} // namespace

int main() {
  velk::std::panicking::set_hook(
      velk::std::panicking::PanicHook::from_fn(silent_hook));
  // The process's first unwind is the program's own.
  try {
    throw_under_marks();
  } catch (const std::runtime_error &e) {
    std::printf("caught %s after %s\n", e.what(), trail.c_str());
  }
  trail.clear();
  auto panic = velk::std::panic::catch_unwind(panic_under_marks);
  std::printf("panic %s after %s\n", panic.is_err() ? "caught" : "returned",
              trail.c_str());
  // A C++ exception through a library frame with a destructor, once the
  // library has resolved the unwinder.
  Once once;
  try {
    once.call(false, throw_in_initialiser, nullptr,
              velk::core::panic::Location::caller());
  } catch (int v) {
    std::printf("caught %d through the library\n", v);
  }
  trail.clear();
  try {
    throw_under_marks();
  } catch (const std::runtime_error &e) {
    std::printf("caught %s after %s\n", e.what(), trail.c_str());
  }
  auto second = velk::std::panic::catch_unwind(
      [] { velk::core::panicking::panic("second"); });
  std::printf("second panic %s\n", second.is_err() ? "caught" : "returned");
  int copies = 0;
  dl_iterate_phdr(count_unwinder, &copies);
  std::printf("unwinders in the process: %d\n", copies);
  return 0;
}
