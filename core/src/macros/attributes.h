// Attributes and assertion macros shared by every layer.
#pragma once

// Marks a runtime entry point, a public operation, or an out-of-line slow path
// of inline header code; every other symbol is hidden. The shared object
// exports such a symbol when cmake/exports.list lists it too (checks.objects
// fails when the two disagree).
#define VELK_EXPORT [[gnu::visibility("default")]]

#define VELK_LIKELY(x) __builtin_expect(!!(x), 1)
#define VELK_UNLIKELY(x) __builtin_expect(!!(x), 0)

#if defined(VELK_COPT_DEBUG_ASSERTIONS)
#error "VELK_COPT_DEBUG_ASSERTIONS cannot be directly set"
#endif
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
#define VELK_COPT_DEBUG_ASSERTIONS 0
#else
#define VELK_COPT_DEBUG_ASSERTIONS 1
#endif

// Keeps a function out of line and out of interprocedural specialisation,
// so that one copy serves every caller: a template keyed on types that the
// optimiser would otherwise clone for each constant argument, per call site.
#if defined(__clang__)
#define VELK_NOIPA [[gnu::noinline]]
#else
#define VELK_NOIPA [[gnu::noipa]]
#endif

// Keeps a symbol out of the dynamic symbol table of whatever object it is
// compiled into: for code a program's objects instantiate that no other
// object needs to find, such as the builders behind format strings.
#define VELK_HIDDEN [[gnu::visibility("hidden")]]
