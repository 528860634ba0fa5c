// The unwinder's resume entry point, as the library's own frames name it,
// defined inside the shared object only.
//
// The compiler ends every landing pad that does not catch (the destructors
// of a frame, run while an exception passes) with a call to _Unwind_Resume.
// The shared object does not need the unwinder at load time, so it defines
// that name itself, hidden, as a trampoline to the unwinder it loads on
// first use: its landing pads bind to it at link time, and nothing of the
// unwinder is imported. The name is not exported (the version script keeps
// it local and the visibility hides it), so a program's own landing pads
// keep the unwinder's definition. A landing pad runs only while an
// exception unwinds, raised by the library or by a program's C++ code;
// either way the unwinder is in the process, and the trampoline's first
// call finds it there.
//
// Like the personality routine of std/src/sys/personality/shared_object,
// this file is never part of the static archive: a program linked with that
// would take this definition for its own landing pads too.
#include "std/src/sys/unwind/posix/resume.h"

#include "core/src/macros/sanitizers.h"

// Opaque here: the unwinder's header would declare the name visible.
struct _Unwind_Exception;

extern "C" [[gnu::visibility("hidden")]] void
_Unwind_Resume(_Unwind_Exception *exception);

extern "C" VELK_NO_SANITIZE_THREAD void
_Unwind_Resume(_Unwind_Exception *exception) {
  // A tail call at -O1 and above: the unwinder then sees the landing pad's
  // frame as the one that resumes. Without it, this frame has no
  // language-specific data, so the unwinder passes it.
  velk::std::sys::unwind::posix::resume_from_landing_pad(exception);
}
