// Vectors and slices: the growable array Vec, and the borrowed views Slice
// that its operations and the library's other sequences hand out.
//
//   velk::Vec<velk::u32> v;
//   for (velk::u32 i = 0; i < 4; ++i)
//     v.push(i * i);                        // 0 1 4 9
//   velk::u32 last = v.pop().unwrap();      // 9
//   velk::Vec<velk::u32> tail = v.split_off(1);
//
// Growth that cannot be satisfied calls the out-of-memory handler; the
// `try_reserve` forms return the error instead. Indexing out of bounds
// panics.
#pragma once

#include "alloc/src/vec/vec.h"
#include "core/src/slice/slice.h"
