// Threads: spawning and joining, named threads through the builder, scoped
// threads that borrow from their caller, thread-locals, parking, sleeping,
// and the current thread's handle.
//
//   velk::std::thread::JoinHandle<int> h =
//       velk::std::thread::spawn([] { return 6 * 7; });
//   int answer = std::move(h).join().unwrap();           // 42
//   int halves[2] = {0, 0};
//   velk::std::thread::scope([&](const velk::std::thread::Scope &s) {
//     s.spawn([&] { halves[0] = answer / 2; });       // borrows from here
//     s.spawn([&] { halves[1] = answer - answer / 2; });
//   });                                                  // both joined here
//
// `join` returns the thread's result, or the payload of the panic that ended
// it; a panic in a scoped thread makes `scope` panic once every thread of
// the scope has finished.
#pragma once

#include "std/src/thread/builder.h"
#include "std/src/thread/current.h"
#include "std/src/thread/functions.h"
#include "std/src/thread/local.h"
#include "std/src/thread/panicking.h"
#include "std/src/thread/scoped.h"
#include "std/src/thread/spawnhook.h"
#include "std/src/thread/thread.h"
#include "std/src/thread/thread_id.h"
