// Test text as a byte view and back: a `std::string` holds the bytes a test
// feeds to the library, whatever they are, and is what it compares with.
#pragma once

#include <string>

#include "core/src/primitive.h"
#include "core/src/slice/slice.h"

namespace velk_test {

inline velk::Slice<const velk::u8> bytes_of(const std::string &s) {
  return velk::Slice<const velk::u8>(
      reinterpret_cast<const velk::u8 *>(s.data()), s.size());
}

inline std::string text_of(velk::Slice<const velk::u8> b) {
  return std::string(reinterpret_cast<const char *>(b.as_ptr()), b.len());
}

} // namespace velk_test
