// Synchronisation: mutexes, reader-writer locks and condition variables
// (poisoned by a panic that passes while they are held, or not), barriers,
// one-time initialisation, reentrant locks, and shared ownership with Arc.
//
//   velk::std::sync::Mutex<velk::u64> counter(0);
//   *counter.lock().unwrap() += 1;         // the guard unlocks at the ';'
//   velk::std::sync::OnceLock<velk::String> name;
//   const velk::String &text =
//       name.get_or_init([] { return velk::String::from("velk"); });
//
// The locks are one futex word each and need no initialisation at run
// time, so they may be `constinit` statics
// (`constinit velk::std::sync::Mutex<velk::u64> COUNTER{0};`).
#pragma once

#include "alloc/src/sync/arc.h"
#include "std/src/sync/barrier.h"
#include "std/src/sync/lazy_lock.h"
#include "std/src/sync/nonpoison.h"
#include "std/src/sync/once.h"
#include "std/src/sync/once_lock.h"
#include "std/src/sync/poison/condvar.h"
#include "std/src/sync/poison/mutex.h"
#include "std/src/sync/poison/poison.h"
#include "std/src/sync/poison/rwlock.h"
#include "std/src/sync/reentrant_lock.h"
