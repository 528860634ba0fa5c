// Landing-pad data registers on aarch64: the exception ABI for the Arm
// 64-bit architecture names x0 (the exception pointer) and x1 (the selector).
#pragma once

namespace velk::std::sys::personality {

inline constexpr int UNWIND_DATA_REG_0 = 0; // x0
inline constexpr int UNWIND_DATA_REG_1 = 1; // x1

} // namespace velk::std::sys::personality
