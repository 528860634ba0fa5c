// The out-of-memory hook and handler, and the heap entry points of the
// shared object.
#include "std/src/alloc.h"

#include "alloc/src/alloc/global.h"
#include "core/src/fmt/format_args.h"
#include "core/src/fmt/num.h"
#include "core/src/panicking.h"
#include "core/src/str/str.h"
#include "core/src/sync/atomic.h"
#include "std/src/process.h"
#include "std/src/sys/alloc/posix/system.h"
#include "std/src/sys/stdio/posix/stdio.h"

namespace velk::std::alloc {

constinit Atomic<AllocErrorHook> HOOK{nullptr};

void set_alloc_error_hook(AllocErrorHook hook) {
  HOOK.store(hook, atomic::Release);
}

namespace detail {

static constexpr Str OOM_HEAD = "memory allocation of ";
static constexpr Str OOM_TAIL = " bytes failed";

// "memory allocation of {size} bytes failed" as the panic message; the
// formatted message needs no heap, which has just failed.
[[noreturn]] static void panic_oom(usize size, bool can_unwind) {
  const auto message =
      core::fmt::format_args<"memory allocation of {} bytes failed">(size);
  if (can_unwind)
    core::panicking::panic_fmt(message);
  core::panicking::panic_nounwind_fmt(message, false);
}

} // namespace detail

void default_alloc_error_hook(Layout layout) {
  if (__velk_alloc_error_handler_should_panic_v2() != 0)
    detail::panic_oom(layout.size(), true);
  core::fmt::num::NumBuffer digits;
  const Str parts[] = {
      detail::OOM_HEAD,
      core::fmt::num::format_into(static_cast<u64>(layout.size()), digits),
      detail::OOM_TAIL, "\n"};
  (void)sys::stdio::posix::write_stderr_raw(parts);
}

void velk_oom(Layout layout) {
  AllocErrorHook hook = HOOK.load(atomic::Acquire);
  if (hook == nullptr)
    hook = default_alloc_error_hook;
  hook(layout);
  process::abort();
}

} // namespace velk::std::alloc

// The entry points are separate, interposable symbols: the library reaches
// them through the dynamic linker like compiled code does, so a program's own
// definitions take over every allocation.
extern "C" {

void *__velk_alloc(velk::usize size, velk::usize align) {
  return __rdl_alloc(size, align);
}

void __velk_dealloc(void *ptr, velk::usize size, velk::usize align) {
  __rdl_dealloc(ptr, size, align);
}

void *__velk_realloc(void *ptr, velk::usize old_size, velk::usize align,
                     velk::usize new_size) {
  return __rdl_realloc(ptr, old_size, align, new_size);
}

void *__velk_alloc_zeroed(velk::usize size, velk::usize align) {
  return __rdl_alloc_zeroed(size, align);
}

void __velk_alloc_error_handler(velk::usize size, velk::usize align) {
  velk::std::alloc::velk_oom(
      velk::alloc::alloc::Layout::from_size_align_unchecked(size, align));
}

velk::u8 __velk_alloc_error_handler_should_panic_v2() { return 0; }

void __velk_no_alloc_shim_is_unstable_v2() {}

void __rdl_alloc_error_handler(velk::usize size, velk::usize) {
  velk::std::alloc::detail::panic_oom(
      size, __velk_alloc_error_handler_should_panic_v2() != 0);
}

} // extern "C"
