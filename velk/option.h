// Optional values and results: Option (Some or None) and Result (Ok or
// Err), with VELK_TRY to return an error to the caller.
//
//   velk::Option<int> a = velk::Some(3);
//   int b = a.unwrap_or(0);                              // 3
//   velk::Result<int, velk::Str> r = velk::Err(velk::Str("no"));
//   if (r.is_err())
//     velk::Str why = std::move(r).unwrap_err();         // "no"
//
// `unwrap` and `expect` panic on the empty side; dereferencing an empty
// Option or the wrong side of a Result is a precondition that only the
// checked tier (VELK_COPT_HARDENED) checks.
#pragma once

#include "core/src/option.h"
#include "core/src/result.h"
