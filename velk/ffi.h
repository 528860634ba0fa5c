// C strings: borrowed (CStr) and owned (CString) NUL-terminated strings for
// calls into C, with the checks that they hold no interior NUL.
//
//   velk::CString path = velk::CString::new_("/tmp/x").unwrap();
//   const char *raw = path.as_ptr();           // "/tmp/x\0", for a C function
//   velk::CStr back = velk::CStr::from_ptr(raw);
//   velk::Str text = back.to_str().unwrap();   // "/tmp/x"
#pragma once

#include "alloc/src/ffi/c_str.h"
#include "core/src/ffi/c_str.h"
