// Resuming an unwind from a landing pad, for the library's own
// _Unwind_Resume (std/src/sys/unwind/shared_object/resume.cpp). Apart from
// gcc.h because the unwinder's header, which that one includes, declares
// _Unwind_Resume with default visibility, and the definition is hidden.
#pragma once

namespace velk::std::sys::unwind::posix {

// _Unwind_Resume of the unwinder, loaded on first use; `exception` is the
// exception object the landing pad received. Does not return.
void resume_from_landing_pad(void *exception);

} // namespace velk::std::sys::unwind::posix
