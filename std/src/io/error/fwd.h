// Forward declarations of the I/O error family, for headers that name the
// types without needing their definitions (the representation, the platform
// error decoder).
#pragma once

#include "core/src/primitive.h"

namespace velk::std::io::error {

// An operating-system error number (errno), signed 32-bit on every target.
using RawOsError = i32;

enum class ErrorKind : u8;
struct SimpleMessage;
struct Custom;
class Error;

} // namespace velk::std::io::error
