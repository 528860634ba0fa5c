// The personality routine: the reason code and landing decision for every
// pairing of phase and action.
#include "std/src/sys/personality/gcc.h"

#include <gtest/gtest.h>

namespace {

namespace gcc = velk::std::sys::personality::gcc;
using velk::std::sys::personality::dwarf::eh::EHAction;
using velk::std::sys::personality::dwarf::eh::EHActionKind;

// One row pairs what the table lookup found with the phase flags, and gives the two parts of the
// expected decision. The flags are a plain int because they are OR-ed together; the call casts
// them back.
struct DecideCase {
  EHActionKind kind;
  int actions;
  _Unwind_Reason_Code code;
  bool install;
};

constexpr int SEARCH = _UA_SEARCH_PHASE;
constexpr int CLEANUP = _UA_CLEANUP_PHASE;
// The unwinder sets the handler-frame flag in phase 2 only for the frame that answered
// _URC_HANDLER_FOUND in phase 1, so the Catch and Filter rows use it.
constexpr int HANDLER = _UA_CLEANUP_PHASE | _UA_HANDLER_FRAME;
// A forced unwind has no search phase before it, hence no handler-frame flag.
constexpr int FORCED = _UA_CLEANUP_PHASE | _UA_FORCE_UNWIND;

TEST(PersonalityDecide, AnswersEachPhase) {
  // Install is true exactly where the code is _URC_INSTALL_CONTEXT. Filter is the one kind that
  // HANDLER and FORCED separate: it lands for a raise but lets a forced unwind pass.
  const DecideCase cases[] = {
      {EHActionKind::None, SEARCH, _URC_CONTINUE_UNWIND, false},
      {EHActionKind::Cleanup, SEARCH, _URC_CONTINUE_UNWIND, false},
      {EHActionKind::Catch, SEARCH, _URC_HANDLER_FOUND, false},
      {EHActionKind::Filter, SEARCH, _URC_HANDLER_FOUND, false},
      {EHActionKind::Terminate, SEARCH, _URC_FATAL_PHASE1_ERROR, false},

      {EHActionKind::None, CLEANUP, _URC_CONTINUE_UNWIND, false},
      {EHActionKind::Cleanup, CLEANUP, _URC_INSTALL_CONTEXT, true},
      {EHActionKind::Catch, HANDLER, _URC_INSTALL_CONTEXT, true},
      {EHActionKind::Filter, HANDLER, _URC_INSTALL_CONTEXT, true},
      {EHActionKind::Terminate, CLEANUP, _URC_FATAL_PHASE2_ERROR, false},

      {EHActionKind::None, FORCED, _URC_CONTINUE_UNWIND, false},
      {EHActionKind::Cleanup, FORCED, _URC_INSTALL_CONTEXT, true},
      {EHActionKind::Catch, FORCED, _URC_INSTALL_CONTEXT, true},
      {EHActionKind::Filter, FORCED, _URC_CONTINUE_UNWIND, false},
      {EHActionKind::Terminate, FORCED, _URC_FATAL_PHASE2_ERROR, false},
  };
  for (const DecideCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind)
                                    << " actions " << c.actions);
    const gcc::Decision d = gcc::decide(EHAction{c.kind, 0x1234},
                                        static_cast<_Unwind_Action>(c.actions));
    EXPECT_EQ(d.code, c.code);
    EXPECT_EQ(d.install, c.install);
  }
}

TEST(Personality, RefusesOtherVersions) {
  // Both pointers are null, so the version has to be refused before the exception or the context
  // is read.
  for (int version : {0, 2, -1}) {
    EXPECT_EQ(
        velk_eh_personality(version, _UA_SEARCH_PHASE, 0, nullptr, nullptr),
        _URC_FATAL_PHASE1_ERROR);
  }
}

} // namespace
