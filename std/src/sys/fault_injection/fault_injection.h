// A test seam in the platform layer: makes the n-th call of one system
// call (by its name) or of one group of calls (every read, every write, ...)
// made by the calling thread fail with a chosen error, transfer fewer bytes
// than asked, or (for an allocation) return no memory.
//
//   namespace fi = sys::fault_injection;
//   for (u64 n = 1;; ++n) {
//     fi::arm({fi::Op::Write, n, fi::Fault::Eio});
//     run_and_check();                 // sees EIO on its n-th write
//     bool hit = fi::disarm();
//     if (!hit) break;                 // a run with nothing injected: done
//   }
//   fi::arm({fi::Call::Fcntl, 2, fi::Fault::Eio});   // the second fcntl only
//
// The same seam refuses a kernel mechanism for the whole process, as a
// kernel or a sandbox without it would:
//
//   fi::refuse(fi::Mechanism::CopyFileRange, ENOSYS);
//   ... every copy_file_range call, the probe included, fails with ENOSYS
//   fi::refuse(fi::Mechanism::CopyFileRange, 0);     // allowed again
//
// Disarmed, each wrapped call pays one relaxed load of a process-wide flag.
// The plan belongs to the thread that armed it; other threads never see it.
// Every wrapper of std/src/sys/syscall/ and the system allocator consult
// the seam; a call site never does.
#pragma once

#include <errno.h>

#include "core/src/primitive.h"

namespace velk::std::sys::fault_injection {

// The calls a plan can target. `Read` counts read, readv and their
// positional forms; `Write` counts write and pwrite; `WriteVectored` counts
// writev and pwritev; `Copy` counts copy_file_range, sendfile and splice;
// `Alloc` counts allocations and reallocations of the system allocator.
enum class Op : u8 { Read, Write, WriteVectored, Copy, Alloc };

// The wrapped calls by name, one per wrapper of std/src/sys/syscall/ (and
// the allocator). A plan naming one counts only its calls.
enum class Call : u8 {
  Read,
  Readv,
  Pread,
  Preadv,
  Write,
  Writev,
  Pwrite,
  Pwritev,
  CopyFileRange,
  Sendfile,
  Splice,
  Alloc,
  // Calls that belong to no group.
  Close,
  Fcntl,
  Ioctl,
  Isatty,
  Dup,
  Pipe2,
  Open,
  Poll,
  Statx,
  Fstat,
  ClockGettime,
  Nanosleep,
  ClockNanosleep,
  SchedYield,
  FutexWait,
  FutexWake,
  Getcwd,
  Getrandom,
  Setenv,
  Unsetenv,
};
inline constexpr usize CALL_COUNT = static_cast<usize>(Call::Unsetenv) + 1;

// Whether `c` counts in the group `op`.
[[nodiscard]] constexpr bool in_group(Call c, Op op) {
  switch (c) {
  case Call::Read:
  case Call::Readv:
  case Call::Pread:
  case Call::Preadv:
    return op == Op::Read;
  case Call::Write:
  case Call::Pwrite:
    return op == Op::Write;
  case Call::Writev:
  case Call::Pwritev:
    return op == Op::WriteVectored;
  case Call::CopyFileRange:
  case Call::Sendfile:
  case Call::Splice:
    return op == Op::Copy;
  case Call::Alloc:
    return op == Op::Alloc;
  default:
    return false;
  }
}

// What the targeted call does instead. `Short` transfers at most half of
// what was asked (at least one byte), and lets a call that transfers no
// bytes through unchanged; `AllocFailure` makes an allocation return no
// memory (and is what any fault does to an allocation).
enum class Fault : u8 {
  Eintr,
  Eagain,
  Eio,
  Enospc,
  Einval,
  Short,
  AllocFailure
};

// The errno a failing call reports for `f`; 0 for the faults that are not
// errors (a short count, a failed allocation).
[[nodiscard]] constexpr int errno_of(Fault f) {
  switch (f) {
  case Fault::Eintr:
    return EINTR;
  case Fault::Eagain:
    return EAGAIN;
  case Fault::Eio:
    return EIO;
  case Fault::Enospc:
    return ENOSPC;
  case Fault::Einval:
    return EINVAL;
  case Fault::Short:
  case Fault::AllocFailure:
    break;
  }
  return 0;
}

// The n-th call of a group (`op`) or of one named call (`call`).
struct Plan {
  constexpr Plan(Op group, u64 n, Fault f)
      : op(group), call(Call::Read), named(false), nth(n), fault(f) {}
  constexpr Plan(Call one, u64 n, Fault f)
      : op(Op::Read), call(one), named(true), nth(n), fault(f) {}

  // The group, unless `named`.
  Op op;
  // The call, when `named`.
  Call call;
  bool named;
  // 1 for the first matching call after arming.
  u64 nth;
  Fault fault;

  [[nodiscard]] constexpr bool matches(Call c) const {
    return named ? call == c : in_group(c, op);
  }
};

// Arms `plan` for the calling thread, replacing any plan it had.
void arm(Plan plan);
// Disarms the calling thread's plan; returns whether it fired.
bool disarm();

// What a wrapped call must do.
struct Verdict {
  // Non-zero: fail with this errno without making the call.
  int error;
  // Transfer at most this many bytes (the requested count when not short).
  usize max_len;
  // An allocation must fail.
  bool fail_alloc;
};

namespace detail {
// Whether any thread has a plan armed.
[[nodiscard]] bool any_armed();
[[nodiscard]] Verdict check_slow(Call call, usize len);
} // namespace detail

// Consulted by the wrapper of `call` about to transfer `len` bytes (0 for a
// call that transfers none).
[[nodiscard]] inline Verdict check(Call call, usize len) {
  if (__builtin_expect(!detail::any_armed(), 1))
    return Verdict{0, len, false};
  return detail::check_slow(call, len);
}

// The kernel mechanisms a test may refuse.
enum class Mechanism : u8 { CopyFileRange, Sendfile, Splice, Statx, Getrandom };
inline constexpr usize MECHANISM_COUNT = 5;

// From now on every call of `m` fails with `error` without reaching the
// kernel (0: calls go through again). Process-wide.
void refuse(Mechanism m, int error);
// The errno a call of `m` must fail with, or 0; counts the call.
[[nodiscard]] int refused(Mechanism m);
// How many calls of `m` were made (refused or not) since the last reset.
[[nodiscard]] u64 calls(Mechanism m);
void reset_calls();

} // namespace velk::std::sys::fault_injection
