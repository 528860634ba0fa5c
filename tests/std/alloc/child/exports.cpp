// Prints, for each heap entry point, the object that defines the symbol the
// dynamic linker finds for it.
#include <cstdio>
#include <dlfcn.h>

#include "alloc/src/alloc/global.h"

int main() {
  // Compiled code makes this call before allocating; it also makes the
  // program need the shared object, as every program does.
  __velk_no_alloc_shim_is_unstable_v2();
  static const char *const NAMES[] = {
      "__velk_alloc",
      "__velk_dealloc",
      "__velk_realloc",
      "__velk_alloc_zeroed",
      "__velk_alloc_error_handler",
      "__velk_alloc_error_handler_should_panic_v2",
      "__velk_no_alloc_shim_is_unstable_v2",
      "__rdl_alloc",
      "__rdl_alloc_zeroed",
      "__rdl_dealloc",
      "__rdl_realloc",
      "__rdl_alloc_error_handler",
  };
  for (const char *name : NAMES) {
    void *sym = dlsym(RTLD_DEFAULT, name);
    Dl_info info{};
    const char *where = "missing";
    if (sym != nullptr && dladdr(sym, &info) != 0 && info.dli_fname != nullptr)
      where = info.dli_fname;
    std::printf("%s %s\n", name, where);
  }
  return 0;
}
