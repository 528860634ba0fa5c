// Formatting: compile-time checked format strings, `velk::format` into an
// owned String, `velk::write` into any sink, and the formatting protocol a
// type implements to take part.
//
//   #include "velk/format.h"
//
//   velk::String s = velk::format<"{}:{:02}">(7, 5);   // "7:05"
#pragma once

#include "alloc/src/fmt.h"
#include "core/src/fmt/format_args.h"
#include "core/src/fmt/formatter.h"
#include "core/src/fmt/traits.h"
