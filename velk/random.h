// Random bytes from the operating system:
// `velk::std::random::DefaultRandomSource`.
//
//   #include "velk/random.h"
//
//   velk::u8 key[32];
//   velk::std::random::DefaultRandomSource().fill_bytes(velk::Slice<velk::u8>(key,
//   32));
#pragma once

#include "std/src/random/default_source.h"
