// The loop of the fault-injection tests: run a scenario once for every n
// with the n-th call of one kind failing, until a run fires nothing, and
// report how many faults it survived.
//
//   u64 faults = velk_test::for_every_n(fi::Op::Write, fi::Fault::Eio,
//                                       [&](fi::Plan plan) {
//     fi::arm(plan);
//     ... the operation under test ...
//     bool fired = fi::disarm();
//     ... checks ...
//     return fired;
//   });
//   velk_test::record_faults("write_all", faults);
#pragma once

#include <cstdio>

#include <gtest/gtest.h>

#include "std/src/io/pipe.h"
#include "std/src/sys/fault_injection/fault_injection.h"

namespace velk_test {

using FaultKind = velk::std::sys::fault_injection::Fault;

// The faults a read or write can meet.
inline constexpr FaultKind IO_FAULTS[] = {FaultKind::Eintr, FaultKind::Eagain,
                                          FaultKind::Eio, FaultKind::Enospc,
                                          FaultKind::Short};

inline const char *fault_name(FaultKind f) {
  switch (f) {
  case FaultKind::Eintr:
    return "EINTR";
  case FaultKind::Eagain:
    return "EAGAIN";
  case FaultKind::Eio:
    return "EIO";
  case FaultKind::Enospc:
    return "ENOSPC";
  case FaultKind::Einval:
    return "EINVAL";
  case FaultKind::Short:
    return "short count";
  case FaultKind::AllocFailure:
    return "allocation failure";
  }
  return "?";
}

// Runs `run(plan)` with plan = the n-th call of `op` failing with `fault`,
// for n = 1, 2, ... until a run fires nothing (or fails fatally); returns
// the number of faults injected. `run` arms the plan around the operation
// alone and returns what disarm() said.
template <class F>
velk::u64 for_every_n(velk::std::sys::fault_injection::Op op, FaultKind fault,
                      F &&run) {
  for (velk::u64 n = 1;; ++n) {
    SCOPED_TRACE(testing::Message() << fault_name(fault) << " at call " << n);
    bool fired = run(velk::std::sys::fault_injection::Plan{op, n, fault});
    if (!fired || testing::Test::HasFatalFailure())
      return n - 1;
    if (n > 100000) {
      ADD_FAILURE() << "the loop does not end";
      return n;
    }
  }
}

// Prints and records how many faults the loop of `what` survived.
inline void record_faults(const char *what, velk::u64 faults) {
  std::printf("[ faults   ] %s survived %llu injected faults\n", what,
              static_cast<unsigned long long>(faults));
  testing::Test::RecordProperty(what, static_cast<int>(faults));
}

// A new pipe for one run; a failure to make one fails the test.
inline velk::std::io::Pipe new_pipe() {
  auto made = velk::std::io::pipe();
  EXPECT_TRUE(made.is_ok());
  return static_cast<decltype(made) &&>(made).take_value();
}

} // namespace velk_test
