// Text: UTF-8 string views (Str) and owned strings (String), characters and
// their Unicode properties, case mapping, escapes, lossy decoding, pattern
// search, splitting and trimming, ASCII operations, and WTF-8.
//
//   velk::Str text = "Straße 12";
//   velk::String upper = velk::alloc::str::to_uppercase(text); // "STRASSE 12"
//   velk::usize at = velk::find(text, velk::Str("12")).unwrap(); // 7, bytes
//   for (velk::Str word : velk::split(text, velk::Char(U' ')))
//     velk::println<"{}">(word);                               // Straße, 12
//   velk::String owned = velk::String::from(text);
//   owned.push_str(" b");
//
// A Str always holds valid UTF-8: the checked constructors return a
// Utf8Error for bytes that are not, and the `_unchecked` ones trust the
// caller. Offsets are byte offsets that must fall on character boundaries.
#pragma once

#include "alloc/src/str.h"
#include "alloc/src/string.h"
#include "alloc/src/wtf8.h"
#include "core/src/ascii.h"
#include "core/src/bstr.h"
#include "core/src/char/char.h"
#include "core/src/char/decode.h"
#include "core/src/char/methods.h"
#include "core/src/escape.h"
#include "core/src/str/converts.h"
#include "core/src/str/error.h"
#include "core/src/str/escape.h"
#include "core/src/str/lossy.h"
#include "core/src/str/pattern.h"
#include "core/src/str/search.h"
#include "core/src/str/str.h"
#include "core/src/wtf8.h"
