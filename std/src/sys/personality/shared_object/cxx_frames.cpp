// The personality routine that the library's own C++ frames name, defined
// inside the shared object only.
//
// The compiler gives every frame with a destructor the C++ library's
// personality routine, __gxx_personality_v0. The library's frames hold only
// cleanups (it neither throws nor catches), and velk_eh_personality runs
// cleanups for any exception, a panic or a program's C++ exception alike,
// and treats a call site missing from a table as the end of unwinding, as a
// frame that must not unwind asks. So the shared object defines that name
// itself, hidden, as velk_eh_personality: its frames bind to it at link
// time and the shared object needs nothing from the C++ library. A C++
// program keeps the C++ library's routine for its own frames, since a
// hidden name is invisible outside the shared object.
//
// This file is never part of the static archive: a program linked with that
// would take this definition for its own catch frames too, which need the
// C++ library's routine to match their exception types.
#include <unwind.h>

#include "std/src/sys/personality/gcc.h"

extern "C" [[gnu::visibility("hidden")]] _Unwind_Reason_Code
__gxx_personality_v0(int version, _Unwind_Action actions,
                     _Unwind_Exception_Class exception_class,
                     _Unwind_Exception *exception, _Unwind_Context *context);

extern "C" _Unwind_Reason_Code
__gxx_personality_v0(int version, _Unwind_Action actions,
                     _Unwind_Exception_Class exception_class,
                     _Unwind_Exception *exception, _Unwind_Context *context) {
  return velk_eh_personality(version, actions, exception_class, exception,
                             context);
}
