// Which sanitizers instrument the translation unit, as macros that are always
// defined to 0 or 1.
//
// VELK_HAVE_THREAD_SANITIZER: built with -fsanitize=thread (GCC says so with
// __SANITIZE_THREAD__, clang with __has_feature). The sanitizer does not
// model fences, so code that synchronises through one takes the equivalent
// acquire load instead where this is 1 (core/src/sync/atomic.h).
#pragma once

#if defined(VELK_HAVE_THREAD_SANITIZER)
#error "VELK_HAVE_THREAD_SANITIZER cannot be directly set"
#endif

#if defined(__SANITIZE_THREAD__)
#define VELK_HAVE_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELK_HAVE_THREAD_SANITIZER 1
#else
#define VELK_HAVE_THREAD_SANITIZER 0
#endif
#else
#define VELK_HAVE_THREAD_SANITIZER 0
#endif

// Leaves a function out of the thread sanitizer's instrumentation. The
// sanitizer gives every instrumented function an exception cleanup that
// records its exit and then resumes the unwind; the library's own
// _Unwind_Resume trampoline must not have one, or its cleanup would resume
// into the trampoline again, without end.
#if VELK_HAVE_THREAD_SANITIZER
#define VELK_NO_SANITIZE_THREAD [[gnu::no_sanitize("thread")]]
#else
#define VELK_NO_SANITIZE_THREAD
#endif
