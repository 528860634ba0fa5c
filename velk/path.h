// Paths and OS strings: `Path`/`PathBuf` with the component grammar over
// "/", `OsStr`/`OsString` for bytes that need not be UTF-8.
//
//   #include "velk/path.h"
//
//   velk::Path p("/usr/lib/libvelk.so");
//   velk::println<"{}">(p.parent()->display());   // "/usr/lib"
#pragma once

#include "std/src/ffi/os_str.h"
#include "std/src/path.h"

namespace velk {
using std::ffi::OsStr;
using std::ffi::OsString;
using std::path::Component;
using std::path::Components;
using std::path::Path;
using std::path::PathBuf;
} // namespace velk
