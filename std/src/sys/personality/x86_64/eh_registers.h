// Landing-pad data registers on x86_64: the psABI names DWARF registers 0
// and 1, that is rax (the exception pointer) and rdx (the selector).
#pragma once

namespace velk::std::sys::personality {

inline constexpr int UNWIND_DATA_REG_0 = 0; // rax
inline constexpr int UNWIND_DATA_REG_1 = 1; // rdx

} // namespace velk::std::sys::personality
