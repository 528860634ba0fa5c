// Numbers: parsing integers and floats from text, the non-zero integer
// types, and the parse errors.
//
//   velk::Result<velk::i32, velk::core::num::ParseIntError> a =
//       velk::parse<velk::i32>("-17");                      // Ok(-17)
//   velk::f64 b = velk::parse<velk::f64>("2.5e-3").unwrap();
//   auto c = velk::core::num::from_str_radix<velk::u32>("ff", 16); // Ok(255)
//
// Float parsing is correctly rounded for every input; integer parsing
// reports an empty text, an invalid digit and an overflow apart.
#pragma once

#include "core/src/num/dec2flt/dec2flt.h"
#include "core/src/num/error.h"
#include "core/src/num/from_ascii_radix.h"
#include "core/src/num/nonzero.h"
#include "core/src/num/parse.h"
