// A C++ program that throws its own exceptions through frames of the shared
// object: the exception must arrive intact at the program's catch, and the
// library's frames on the way must run their destructors. The frames are
// those of Once::call, which the program reaches only through its exported
// entry point; its completion guard poisons the Once when it is destroyed
// by unwinding. Each case writes what it saw to standard output.
//
//   once     one library frame between the throw and the catch
//   nested   an initialiser that runs a second Once, throwing in the inner
//            one: two library frames, innermost destroyed first
//   rethrow  the program catches inside the initialiser and rethrows
#include "core/src/panic/location.h"
#include "std/src/sys/sync/once/futex.h"
#include "tests/support/named_case.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using velk::std::sys::sync::once::futex::Once;
using velk::std::sys::sync::once::futex::OnceState;
using velk::std::sys::sync::once::futex::POISONED;
using velk::std::sys::sync::once::futex::STATE_MASK;

// The program's own exception type, with state that must survive the trip.
struct ProgramError {
  int code;
  std::vector<std::string> trail;
};

const char *state_name(const Once &once) {
  switch (once.word() & STATE_MASK) {
  case POISONED:
    return "poisoned";
  case velk::std::sys::sync::once::futex::COMPLETE:
    return "complete";
  case velk::std::sys::sync::once::futex::INCOMPLETE:
    return "incomplete";
  default:
    return "running";
  }
}

void throw_program_error(void *, OnceState &) {
  throw ProgramError{42, {"thrown"}};
}

// A forced call after a failed one is told that the Once is poisoned.
void report_forced(void *, OnceState &state) {
  std::printf("forced call sees %s\n",
              state.is_poisoned() ? "poisoned" : "not poisoned");
}

void once_case() {
  Once once;
  try {
    once.call(false, throw_program_error, nullptr,
              velk::core::panic::Location::caller());
    std::printf("no exception\n");
  } catch (const ProgramError &e) {
    std::printf("caught %d %s\n", e.code, e.trail.at(0).c_str());
  }
  std::printf("once %s\n", state_name(once));
  once.call(true, report_forced, nullptr,
            velk::core::panic::Location::caller());
  std::printf("once %s\n", state_name(once));
}

Once outer;
Once inner;

// Reports the inner Once's state as seen while the outer frame unwinds:
// a destructor of the program's, between the two library frames.
struct SeenOnUnwind {
  ~SeenOnUnwind() { std::printf("unwinding: inner %s\n", state_name(inner)); }
};

void run_inner(void *, OnceState &) {
  SeenOnUnwind seen;
  inner.call(false, throw_program_error, nullptr,
             velk::core::panic::Location::caller());
}

void nested_case() {
  try {
    outer.call(false, run_inner, nullptr,
               velk::core::panic::Location::caller());
  } catch (const ProgramError &e) {
    std::printf("caught %d\n", e.code);
  }
  std::printf("outer %s, inner %s\n", state_name(outer), state_name(inner));
}

void rethrow_in_initialiser(void *, OnceState &) {
  try {
    throw std::runtime_error("first");
  } catch (const std::runtime_error &e) {
    throw ProgramError{7, {e.what(), "rethrown"}};
  }
}

void rethrow_case() {
  Once once;
  try {
    once.call(false, rethrow_in_initialiser, nullptr,
              velk::core::panic::Location::caller());
  } catch (const ProgramError &e) {
    std::printf("caught %d %s %s\n", e.code, e.trail.at(0).c_str(),
                e.trail.at(1).c_str());
  }
  std::printf("once %s\n", state_name(once));
}

constexpr velk_test::NamedCase CASES[] = {
    {"once", once_case},
    {"nested", nested_case},
    {"rethrow", rethrow_case},
};

} // namespace

int main(int argc, char **argv) {
  return velk_test::run_named_case(argc, argv, CASES);
}
