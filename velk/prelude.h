// The names most programs use, gathered in `velk::prelude` so that one
// using-directive brings them in without bringing in the library's own
// `velk::std` namespace, which would compete with `::std`:
//
//   #include <vector>
//   #include "velk/prelude.h"
//   using namespace velk::prelude;
//
//   int main() {
//     Vec<u32> v;
//     v.push(7);
//     String s = format<"{} item(s)">(v.len());
//     std::vector<size_t> plain{1, 2};   // still the C++ library's
//     println<"{}, {}">(s, plain.size());
//   }
//
// It holds formatting and printing (format, print, println, eprint,
// eprintln), the owned and borrowed text and containers (String, Str, Vec,
// Box, Arc), the vocabulary types with their constructors (Option, Some,
// None, SomeRef, Result, Ok, Err, Unit), time (Duration, Instant,
// SystemTime) and the number aliases (u8 to u128, i8 to i128, usize, isize,
// f32, f64). Everything else stays under its full name, `velk::...`.
#pragma once

#include "alloc/src/boxed.h"
#include "alloc/src/fmt.h"
#include "alloc/src/string.h"
#include "alloc/src/sync/arc.h"
#include "alloc/src/vec/vec.h"
#include "core/src/option.h"
#include "core/src/primitive.h"
#include "core/src/result.h"
#include "core/src/str/str.h"
#include "core/src/time.h"
#include "std/src/io/stdio/print.h"
#include "std/src/time.h"

namespace velk::prelude {

using ::velk::eprint;
using ::velk::eprintln;
using ::velk::format;
using ::velk::print;
using ::velk::println;

using ::velk::Arc;
using ::velk::Box;
using ::velk::Str;
using ::velk::String;
using ::velk::Vec;

using ::velk::Err;
using ::velk::None;
using ::velk::Ok;
using ::velk::Option;
using ::velk::Result;
using ::velk::Some;
using ::velk::SomeRef;
using ::velk::Unit;

using ::velk::core::time::Duration;
using ::velk::std::time::Instant;
using ::velk::std::time::SystemTime;

using ::velk::f32;
using ::velk::f64;
using ::velk::i128;
using ::velk::i16;
using ::velk::i32;
using ::velk::i64;
using ::velk::i8;
using ::velk::isize;
using ::velk::u128;
using ::velk::u16;
using ::velk::u32;
using ::velk::u64;
using ::velk::u8;
using ::velk::usize;

} // namespace velk::prelude
