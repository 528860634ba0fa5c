// The personality routine of every compiled Velk frame, over the GCC
// unwinder.
#include "std/src/sys/personality/gcc.h"

#include "std/src/sys/personality/eh_registers.h"
#include "std/src/sys/unwind/posix/gcc.h"

namespace velk::std::sys::personality::gcc {

using dwarf::DwarfReader;
using dwarf::eh::EHAction;
using dwarf::eh::EHActionKind;
using dwarf::eh::EHContext;
namespace unwinder = velk::std::sys::unwind::posix;

// The search phase only answers whether a frame would stop the exception, so `install` is false in
// all its results. Terminate leaves either switch for that phase's fatal code.
Decision decide(EHAction action, _Unwind_Action actions) {
  if (actions & _UA_SEARCH_PHASE) {
    switch (action.kind) {
    case EHActionKind::None:
    // A cleanup does not end the unwinding, so the search goes on past it; its landing pad is
    // entered in the second phase.
    case EHActionKind::Cleanup:
      return {_URC_CONTINUE_UNWIND, false};
    case EHActionKind::Catch:
    case EHActionKind::Filter:
      return {_URC_HANDLER_FOUND, false};
    case EHActionKind::Terminate:
      break;
    }
    return {_URC_FATAL_PHASE1_ERROR, false};
  }
  switch (action.kind) {
  case EHActionKind::None:
    return {_URC_CONTINUE_UNWIND, false};
  case EHActionKind::Filter:
    // A filter does not stop a forced unwind (thread cancellation,
    // longjmp-style unwinding): it passes through.
    if (actions & _UA_FORCE_UNWIND)
      return {_URC_CONTINUE_UNWIND, false};
    return {_URC_INSTALL_CONTEXT, true};
  // Unlike a filter, these two land under _UA_FORCE_UNWIND as well.
  case EHActionKind::Cleanup:
  case EHActionKind::Catch:
    return {_URC_INSTALL_CONTEXT, true};
  case EHActionKind::Terminate:
    break;
  }
  return {_URC_FATAL_PHASE2_ERROR, false};
}

// One flag per thread, because the unwinder calls the personality routine on the thread that
// raises. It stays set until `clear_search_failure`, so a raise has to clear it before it starts
// unwinding.
static constinit thread_local bool SEARCH_FAILED = false;

void clear_search_failure() { SEARCH_FAILED = false; }

bool search_failed() { return SEARCH_FAILED; }

// The phase-1 fatal error, noted for the raise that asked.
static _Unwind_Reason_Code fail_search(_Unwind_Action actions) {
  // A malformed table in the cleanup phase returns the same code but leaves the flag alone.
  if (actions & _UA_SEARCH_PHASE)
    SEARCH_FAILED = true;
  return _URC_FATAL_PHASE1_ERROR;
}

// The context is read through the library's trampolines to the unwinder.
// The unwinder calling this routine may be one the library has not looked
// up yet (a C++ program's exception passing the library's frames, or the C
// library's thread cancellation), so the first query can be the one that
// resolves the entry points: it finds the same unwinder, already loaded.
static usize text_start(void *env) {
  return unwinder::get_text_rel_base(static_cast<_Unwind_Context *>(env));
}

static usize data_start(void *env) {
  return unwinder::get_data_rel_base(static_cast<_Unwind_Context *>(env));
}

static Result<EHAction, dwarf::eh::Malformed>
find_action(_Unwind_Context *context) {
  const u8 *lsda =
      static_cast<const u8 *>(unwinder::get_language_specific_data(context));
  int ip_before_insn = 0;
  usize ip = unwinder::get_ip_info(context, &ip_before_insn);
  // A return address points after the call; step back into the call
  // instruction so that the address lies inside its call-site record.
  if (!ip_before_insn)
    --ip;
  const EHContext cx{ip, unwinder::get_region_start(context), text_start,
                     data_start, context};
  if (lsda == nullptr)
    return dwarf::eh::find_eh_action(None, cx);
  DwarfReader reader = DwarfReader::unbounded(lsda);
  return dwarf::eh::find_eh_action(SomeRef(reader), cx);
}

} // namespace velk::std::sys::personality::gcc

extern "C" _Unwind_Reason_Code
velk_eh_personality(int version, _Unwind_Action actions,
                    _Unwind_Exception_Class /*exception_class*/,
                    struct _Unwind_Exception *exception_object,
                    struct _Unwind_Context *context) noexcept {
  namespace gcc = velk::std::sys::personality::gcc;
  namespace personality = velk::std::sys::personality;
  if (version != 1)
    return _URC_FATAL_PHASE1_ERROR;
  auto action = gcc::find_action(context);
  if (action.is_err())
    return gcc::fail_search(actions);
  const velk::std::sys::personality::dwarf::eh::EHAction found =
      action.value_ref();
  const gcc::Decision d = gcc::decide(found, actions);
  if (d.code == _URC_FATAL_PHASE1_ERROR)
    return gcc::fail_search(actions);
  if (d.install) {
    namespace unwinder = velk::std::sys::unwind::posix;
    unwinder::set_gr(context, personality::UNWIND_DATA_REG_0,
                     reinterpret_cast<_Unwind_Word>(exception_object));
    unwinder::set_gr(context, personality::UNWIND_DATA_REG_1, 0);
    unwinder::set_ip(context, found.landing_pad);
  }
  return d.code;
}
