// Starting and leaving the process: VELK_MAIN, which runs a program's main
// function through the runtime, and exit and abort.
//
//   static int app_main() {
//     velk::println<"hello">();
//     return 0;                 // standard output is flushed, then exit(0)
//   }
//   VELK_MAIN(app_main)
//
// A panic that escapes the main function is reported by the panic hook and
// the process exits with status 101.
#pragma once

#include "std/src/process.h"
#include "std/src/rt/entry.h"
