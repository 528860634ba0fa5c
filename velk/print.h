// Printing to the standard streams: `velk::print`, `velk::println`,
// `velk::eprint` and `velk::eprintln`, with compile-time checked format
// strings.
//
//   #include "velk/print.h"
//
//   velk::println<"{} + {} = {}">(1, 2, 3);
#pragma once

#include "std/src/io/stdio/print.h"
