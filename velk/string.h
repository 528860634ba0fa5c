// Owned text: String, a growable UTF-8 buffer, and CowStr, text that is
// either borrowed or owned.
//
//   velk::String s = velk::String::from("hello");
//   s.push_str(", world");
//   s.push(velk::Char(U'!'));
//   velk::Str view = s.as_str();            // "hello, world!"
//
// A String always holds valid UTF-8; `from_utf8` checks bytes and
// `from_utf8_lossy` replaces what is not with U+FFFD.
#pragma once

#include "alloc/src/borrow.h"
#include "alloc/src/string.h"
