// A test seam in the platform layer: makes the n-th read, write, vectored
// write, kernel copy call or allocation of the calling thread fail with a
// chosen error, transfer fewer bytes than asked, or (for an allocation)
// return no memory.
//
//   namespace fi = sys::fault_injection;
//   for (u64 n = 1;; ++n) {
//     fi::arm({fi::Op::Write, n, fi::Fault::Eio});
//     run_and_check();                 // sees EIO on its n-th write
//     bool hit = fi::disarm();
//     if (!hit) break;                 // a run with nothing injected: done
//   }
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
// Only the descriptor calls of std/src/sys/fd/, the kernel copy calls and
// the system allocator consult the seam.
#pragma once

#include <errno.h>

#include "core/src/primitive.h"

namespace velk::std::sys::fault_injection {

// The calls a plan can target. `Read` counts read, readv and their
// positional forms; `Write` counts write and pwrite; `WriteVectored` counts
// writev and pwritev; `Copy` counts copy_file_range, sendfile and splice;
// `Alloc` counts allocations and reallocations of the system allocator.
enum class Op : u8 { Read, Write, WriteVectored, Copy, Alloc };

// What the targeted call does instead. `Short` transfers at most half of
// what was asked (at least one byte); `AllocFailure` makes an allocation
// return no memory (and is what any fault does to an allocation).
enum class Fault : u8 { Eintr, Eagain, Eio, Enospc, Short, AllocFailure };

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
  case Fault::Short:
  case Fault::AllocFailure:
    break;
  }
  return 0;
}

struct Plan {
  Op op;
  // 1 for the first call of `op` after arming.
  u64 nth;
  Fault fault;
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
[[nodiscard]] Verdict check_slow(Op op, usize len);
} // namespace detail

// Consulted by a wrapped call of kind `op` about to transfer `len` bytes.
[[nodiscard]] inline Verdict check(Op op, usize len) {
  if (__builtin_expect(!detail::any_armed(), 1))
    return Verdict{0, len, false};
  return detail::check_slow(op, len);
}

// The kernel mechanisms a test may refuse.
enum class Mechanism : u8 { CopyFileRange, Sendfile, Splice, Statx };
inline constexpr usize MECHANISM_COUNT = 4;

// From now on every call of `m` fails with `error` without reaching the
// kernel (0: calls go through again). Process-wide.
void refuse(Mechanism m, int error);
// The errno a call of `m` must fail with, or 0; counts the call.
[[nodiscard]] int refused(Mechanism m);
// How many calls of `m` were made (refused or not) since the last reset.
[[nodiscard]] u64 calls(Mechanism m);
void reset_calls();

} // namespace velk::std::sys::fault_injection
