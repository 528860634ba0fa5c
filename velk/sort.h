// Sorting: stable and unstable sorts of slices in place, by the elements'
// own order, by a comparison, or by a key.
//
//   velk::Vec<int> v;
//   for (int x : {3, 1, 2})
//     v.push(x);
//   velk::sort(v.as_mut_slice());                               // 1 2 3
//   velk::sort_unstable_by(v.as_mut_slice(),
//                          [](int a, int b) { return a > b; });  // descending
//
// A comparison is an "is less" predicate or a three-way comparison and must
// be a strict weak order; whatever it does, the slice ends holding each of
// its elements exactly once.
#pragma once

#include "alloc/src/slice/sort.h"
#include "alloc/src/vec/vec.h"
#include "core/src/slice/slice.h"
