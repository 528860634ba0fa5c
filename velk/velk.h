// The whole library: every facility's header in one include.
//
//   #include "velk/velk.h"
//
//   static int app_main() {
//     velk::Vec<velk::Str> words;
//     for (velk::Str word : velk::split("pear fig apple", velk::Char(U' ')))
//       words.push(word);
//     velk::sort(words.as_mut_slice());
//     // prints "apple fig pear"
//     velk::println<"{} {} {}">(words[0], words[1], words[2]);
//     return 0;
//   }
//   VELK_MAIN(app_main)
//
// Each facility also has a header of its own under velk/, which costs less
// to compile: alloc.h, boxed.h, cell.h, collections.h, detect.h, ffi.h,
// format.h, io.h, num.h, option.h, panic.h, path.h, prelude.h, print.h,
// process.h, sort.h, str.h, string.h, sync.h, thread.h, time.h and vec.h.
#pragma once

#include "velk/alloc.h"
#include "velk/boxed.h"
#include "velk/cell.h"
#include "velk/collections.h"
#include "velk/detect.h"
#include "velk/ffi.h"
#include "velk/format.h"
#include "velk/io.h"
#include "velk/num.h"
#include "velk/option.h"
#include "velk/panic.h"
#include "velk/path.h"
#include "velk/prelude.h"
#include "velk/print.h"
#include "velk/process.h"
#include "velk/sort.h"
#include "velk/str.h"
#include "velk/string.h"
#include "velk/sync.h"
#include "velk/thread.h"
#include "velk/time.h"
#include "velk/vec.h"
