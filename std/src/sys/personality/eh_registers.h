// The registers through which a landing pad receives the exception, chosen
// for the architecture being built.
#pragma once

#include "core/src/macros/architectures.h"

#if VELK_TARGET_ARCH_IS_X86_64
#include "std/src/sys/personality/x86_64/eh_registers.h"
#elif VELK_TARGET_ARCH_IS_AARCH64
#include "std/src/sys/personality/aarch64/eh_registers.h"
#endif
