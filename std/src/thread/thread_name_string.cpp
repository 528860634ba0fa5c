// Making a thread name, and the panic for a name with a NUL byte in it.
#include "std/src/thread/thread_name_string.h"

#include "alloc/src/vec/vec.h"
#include "core/src/fmt/format_args.h"
#include "core/src/fmt/formatter.h"
#include "core/src/macros/panic.h"
#include "core/src/result.h"

namespace velk::std::thread {

ThreadNameString ThreadNameString::from(String name) {
  Result<CString, alloc::ffi::c_str::NulError> made =
      CString::new_(name.into_bytes());
  if (VELK_UNLIKELY(made.is_err()))
    VELK_PANIC("thread name may not contain interior null bytes: {:?}",
               made.error_ref());
  return ThreadNameString(cxx::move(made).take_value());
}

} // namespace velk::std::thread
