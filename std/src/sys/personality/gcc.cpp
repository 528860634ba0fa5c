// The personality routine of every compiled Velk frame, over the GCC
// unwinder.
#include "std/src/sys/personality/gcc.h"

#include "std/src/sys/personality/eh_registers.h"

namespace velk::std::sys::personality::gcc {

using dwarf::DwarfReader;
using dwarf::eh::EHAction;
using dwarf::eh::EHActionKind;
using dwarf::eh::EHContext;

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

// `env` is the unwind context that `find_action` stores as the last member of its EHContext.
static usize text_start(void *env) {
  return _Unwind_GetTextRelBase(static_cast<_Unwind_Context *>(env));
}

static usize data_start(void *env) {
  return _Unwind_GetDataRelBase(static_cast<_Unwind_Context *>(env));
}

static Result<EHAction, dwarf::eh::Malformed>
find_action(_Unwind_Context *context) {
  const u8 *lsda =
      static_cast<const u8 *>(_Unwind_GetLanguageSpecificData(context));
  int ip_before_insn = 0;
  // If a call occupies 0x10 to 0x13, its return address 0x14 may already belong to the next
  // record, while 0x13 still lies in the call. The flag is non-zero when the address is already
  // that of the instruction to look up, as in a signal frame, and must not be moved.
  usize ip = _Unwind_GetIPInfo(context, &ip_before_insn);
  // A return address points after the call; step back into the call
  // instruction so that the address lies inside its call-site record.
  if (!ip_before_insn)
    --ip;
  const EHContext cx{ip, _Unwind_GetRegionStart(context), text_start,
                     data_start, context};
  // A frame without a table yields the action None, which `decide` turns into _URC_CONTINUE_UNWIND
  // in both phases.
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
  // The table is decoded afresh in each phase; nothing found during the search is kept for the
  // landing.
  auto action = gcc::find_action(context);
  if (action.is_err())
    return gcc::fail_search(actions);
  const velk::std::sys::personality::dwarf::eh::EHAction found =
      action.value_ref();
  const gcc::Decision d = gcc::decide(found, actions);
  // `decide` gives this code only for Terminate in the search phase, and being pure it cannot set
  // the flag itself.
  if (d.code == _URC_FATAL_PHASE1_ERROR)
    return gcc::fail_search(actions);
  // The unwinder resumes from `context` once it receives _URC_INSTALL_CONTEXT, so both registers
  // and the address must be in place before the return. The selector is 0 for every landing pad,
  // since no type matching takes place.
  if (d.install) {
    _Unwind_SetGR(context, personality::UNWIND_DATA_REG_0,
                  reinterpret_cast<_Unwind_Word>(exception_object));
    _Unwind_SetGR(context, personality::UNWIND_DATA_REG_1, 0);
    _Unwind_SetIP(context, found.landing_pad);
  }
  return d.code;
}
