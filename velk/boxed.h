// Heap ownership: Box (one owner), Arc (shared, counted atomically),
// BoxAny (a value of any type) and the owned callables BoxFn and BoxFnOnce.
//
//   velk::Box<velk::u64> b = velk::Box<velk::u64>::make(velk::u64{8});
//   velk::Arc<velk::u64> a = velk::Arc<velk::u64>::make(velk::u64{9});
//   velk::Arc<velk::u64> shared = a.clone();  // freed when the last one goes
#pragma once

#include "alloc/src/boxed.h"
#include "alloc/src/boxed/any.h"
#include "alloc/src/boxed/fn_box.h"
#include "alloc/src/sync/arc.h"
#include "core/src/any.h"
