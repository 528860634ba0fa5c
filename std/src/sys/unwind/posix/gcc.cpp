// The GCC unwinder, loaded on first use.
#include "std/src/sys/unwind/posix/gcc.h"

#include <dlfcn.h>

#include "core/src/macros/sanitizers.h"
#include "core/src/str/str.h"
#include "std/src/sys/fatal/fatal.h"
#include "std/src/sys/unwind/posix/resume.h"

namespace velk::std::sys::unwind::posix {

constinit EntryPoints detail::ENTRY_POINTS{};
constinit u8 detail::LOADED = 0;

// The unwinder by its soname: the name under which a program that links it
// holds it, so that the first look-up below finds that copy.
static constexpr char LIBRARY[] = "libgcc_s.so.1";

// "failed to load the unwinder: " and the loader's reason, cut to the
// buffer. Nothing here may unwind: the unwinder is what is missing.
[[noreturn]] static void cannot_load() {
  static constexpr char PREFIX[] = "failed to load the unwinder: ";
  char message[256];
  usize len = sizeof PREFIX - 1;
  __builtin_memcpy(message, PREFIX, len);
  const char *reason = dlerror();
  if (reason == nullptr)
    reason = LIBRARY;
  for (; *reason != '\0' && len < sizeof message; ++reason)
    message[len++] = *reason;
  fatal::fatal_runtime_error(Str(message, len));
}

template <typename F>
static void resolve(void *library, const char *name, F EntryPoints::*member) {
  void *address = dlsym(library, name);
  if (address == nullptr)
    cannot_load();
  __atomic_store_n(&(detail::ENTRY_POINTS.*member),
                   reinterpret_cast<F>(address), __ATOMIC_RELAXED);
}

// No lock: threads that race here each open the library (the loader counts
// the references and hands every one the same object) and store the same
// addresses, so whichever publishes first publishes the final table. A lock
// could be held by a thread that panics inside it, or by one that never
// returns, and the process would hang instead of reporting.
void detail::load() {
  // The copy already in the process first: a C++ program's (which
  // libstdc++ needs), or the one the C library opened to cancel a thread.
  // Raising through one unwinder and catching through another would fail,
  // since each keeps its own registry of frames. Only when there is none is
  // it loaded here; RTLD_NOW binds all of it now, so that nothing is left
  // for the loader to resolve in the middle of an unwind.
  void *library = dlopen(LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr)
    library = dlopen(LIBRARY, RTLD_NOW);
  if (library == nullptr)
    cannot_load();
  resolve(library, "_Unwind_RaiseException", &EntryPoints::raise_exception);
  resolve(library, "_Unwind_Resume", &EntryPoints::resume);
  resolve(library, "_Unwind_DeleteException", &EntryPoints::delete_exception);
  resolve(library, "_Unwind_GetIPInfo", &EntryPoints::get_ip_info);
  resolve(library, "_Unwind_SetGR", &EntryPoints::set_gr);
  resolve(library, "_Unwind_SetIP", &EntryPoints::set_ip);
  resolve(library, "_Unwind_GetLanguageSpecificData",
          &EntryPoints::get_language_specific_data);
  resolve(library, "_Unwind_GetRegionStart", &EntryPoints::get_region_start);
  resolve(library, "_Unwind_GetDataRelBase", &EntryPoints::get_data_rel_base);
  resolve(library, "_Unwind_GetTextRelBase", &EntryPoints::get_text_rel_base);
  __atomic_store_n(&LOADED, u8{1}, __ATOMIC_RELEASE);
}

// Uninstrumented, like the trampoline that calls it (see
// VELK_NO_SANITIZE_THREAD), so it spells out entry() rather than call it:
// an instrumented function is not inlined into an uninstrumented one.
VELK_NO_SANITIZE_THREAD void resume_from_landing_pad(void *exception) {
  if (__atomic_load_n(&detail::LOADED, __ATOMIC_ACQUIRE) == 0) [[unlikely]]
    detail::load();
  __atomic_load_n(&detail::ENTRY_POINTS.resume, __ATOMIC_RELAXED)(
      static_cast<_Unwind_Exception *>(exception));
}

} // namespace velk::std::sys::unwind::posix
