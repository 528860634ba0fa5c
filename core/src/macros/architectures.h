// The target architecture, as macros that are always defined to 0 or 1.
#pragma once

#if defined(VELK_TARGET_ARCH_IS_AARCH64) || defined(VELK_TARGET_ARCH_IS_X86_64)
#error "VELK_TARGET_ARCH_IS_* cannot be directly set"
#endif

#if defined(__aarch64__)
#define VELK_TARGET_ARCH_IS_AARCH64 1
#define VELK_TARGET_ARCH_IS_X86_64 0
#elif defined(__x86_64__)
#define VELK_TARGET_ARCH_IS_AARCH64 0
#define VELK_TARGET_ARCH_IS_X86_64 1
#else
#error "the Velk runtime supports only aarch64 and x86_64 targets"
#endif
