// The personality routine of every compiled Velk frame, over the GCC
// unwinder: it reads the frame's language-specific data and tells the
// unwinder whether to pass the frame, land in it, or give up.
#pragma once

#include <unwind.h>

#include "core/src/macros/attributes.h"
#include "std/src/sys/personality/dwarf/eh.h"

namespace velk::std::sys::personality::gcc {

// The unwinder's reason code for one frame's decision, by phase; pure, so
// that every pairing of phase and action is testable without a frame.
struct Decision {
  _Unwind_Reason_Code code;
  // Whether to land: the caller installs the exception and the landing pad.
  bool install;
};
[[nodiscard]] Decision decide(dwarf::eh::EHAction action,
                              _Unwind_Action actions);

// Whether velk_eh_personality has failed a search phase on the calling
// thread since the last clear_search_failure(): a frame whose table does
// not cover its call site, or a malformed table. It lets a raise whose
// reason code the unwinder lost tell that case from the end of the stack.
void clear_search_failure();
[[nodiscard]] bool search_failed();

} // namespace velk::std::sys::personality::gcc

// The personality routine with the signature of the Itanium exception ABI.
// It treats every exception alike, whatever its class: foreign exceptions
// run Velk cleanups and reach Velk catch points, where they are refused.
// Returns _URC_FATAL_PHASE1_ERROR for a version other than 1 and for a
// malformed table, and for an address outside the call-site table in the
// search phase (_URC_FATAL_PHASE2_ERROR in the cleanup phase).
extern "C" VELK_EXPORT _Unwind_Reason_Code
velk_eh_personality(int version, _Unwind_Action actions,
                    _Unwind_Exception_Class exception_class,
                    struct _Unwind_Exception *exception_object,
                    struct _Unwind_Context *context) noexcept;
