// Memory: the heap entry points every allocation goes through, Layout, and
// the hook that reports a failed allocation before the process aborts.
//
//   auto layout = velk::alloc::alloc::Layout::from_size_align(24, 8);
//   velk::u8 *p = velk::alloc::alloc::alloc(layout.unwrap());
//   if (p == nullptr)
//     velk::alloc::alloc::handle_alloc_error(layout.unwrap());
//   velk::alloc::alloc::dealloc(p, layout.unwrap());
//
// A program that defines `__velk_alloc`, `__velk_dealloc`, `__velk_realloc`
// and `__velk_alloc_zeroed` replaces the allocator for the library's own
// allocations too; it may forward to the default allocator, `__rdl_alloc`
// and its kin.
#pragma once

#include "alloc/src/alloc/alloc_error.h"
#include "alloc/src/alloc/global.h"
#include "alloc/src/alloc/layout.h"
#include "std/src/alloc.h"
#include "std/src/sys/alloc/posix/system.h"
